// What the kernel says of a /dev/fuse descriptor, and the image among the
// files a FUSE server holds open. Finding the server of real mounts, among
// decoys, is in tests/cli/fusefat_end_to_end.py.
#include "platform/posix/fuse_server.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(FuseServer, TheConnectionOfADescriptor) {
  const struct {
    const char* fdinfo;
    std::optional<std::uint64_t> connection;
  } cases[] = {
      {"pos:\t0\nflags:\t0100002\nmnt_id:\t28\nino:\t84\nfuse_connection:\t44\n", 44},
      {"fuse_connection:\t1048620", 1048620},
      // A kernel that does not tell, and what is no number.
      {"pos:\t0\nflags:\t0100002\nmnt_id:\t28\nino:\t84\n", std::nullopt},
      {"fuse_connection:\t", std::nullopt},
      {"fuse_connection:\t44x\n", std::nullopt},
      {"fuse_connection:\t-1\n", std::nullopt},
      {"fuse_connection:\t99999999999999999999999\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fuse_connection_in(c.fdinfo), c.connection) << c.fdinfo;
}

TEST(FuseServer, TheImageAmongItsOpenFiles) {
  const std::vector<std::string> open = {"/dev/null", "/home/me/img/card.img",
                                         "/home/me/img/card.img", "/home/me/log.txt"};
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::size_t> image;
  } cases[] = {
      {"absolute", {"fusefat", "/home/me/img/card.img", "/media/card"}, 1},
      {"relative", {"fusefat", "-o", "rw", "", "img/card.img", "media/card"}, 1},
      {"from a folder beside", {"fusefat", "../img/card.img", "card"}, 1},
      {"with ./", {"fusefat", "./card.img", "/media/card", "-o", "rw+"}, 1},
      {"the mount point first", {"fusefat", "/media/card", "card.img"}, 1},
      {"an image it does not hold open", {"fusefat", "other.img", "/media/card"}, std::nullopt},
      {"a name only in part", {"fusefat", "d.img", "/media/card"}, std::nullopt},
      {"the program's own name", {"card.img", "/media/card"}, std::nullopt},
      {"two files it holds",
       {"fusefat", "card.img", "--log", "log.txt", "/media/card"},
       std::nullopt},
      {"a folder's name alone", {"fusefat", "..", "/media/card"}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(image_of_fuse_command(c.arguments, open), c.image) << c.what;
}

}  // namespace
}  // namespace quorbel
