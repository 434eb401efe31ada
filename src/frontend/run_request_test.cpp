#include "frontend/run_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/memory_file_system.h"

namespace quorbel {
namespace {

const std::u16string LONG_NAME(600, u'a');

class RunRequest : public ::testing::Test {
 protected:
  RunRequest() {
    fs.add_folder(u"/card/ROMS/Jeux");
    fs.add_folder(u"/card/" + LONG_NAME);
    fs.add_folder(u"/other");
    fs.add_file(u"/card/ROMS/A.ROM", "AB");
  }
  testing::MemoryFileSystem fs;
};

TEST_F(RunRequest, FillsBothPathsAndEveryOption) {
  RunOptions options;
  options.short_initial = false;
  options.preview = true;
  BuildRequest request;
  ASSERT_EQ(make_build_request(u"/card/ROMS/Jeux/", u"/card", options, fs, request),
            RequestVerdict::ok);
  EXPECT_STREQ(request.program_dir, "/card");
  EXPECT_STREQ(request.scan_subpath, "ROMS/Jeux");
  const int flags[] = {request.opt_subfolders,  request.opt_check_signature,
                       request.opt_short_initial, request.opt_update_list,
                       request.opt_update_favourites, request.opt_preview};
  const int expected[] = {1, 1, 0, 1, 1, 1};
  EXPECT_TRUE(std::equal(std::begin(flags), std::end(flags), std::begin(expected)));
}

TEST_F(RunRequest, RefusesAndLeavesTheRequestAlone) {
  struct Case {
    std::u16string folder;
    RequestVerdict verdict;
  } cases[] = {
      {u"/card/ROMS/Missing", RequestVerdict::folder_not_found},
      {u"/card/ROMS/A.ROM", RequestVerdict::folder_not_found},
      {u"/other", RequestVerdict::outside},
      {u"/card/" + LONG_NAME, RequestVerdict::path_too_long},
  };
  for (const Case& c : cases) {
    BuildRequest request;
    std::memcpy(request.program_dir, "old", 4);
    request.opt_preview = 7;
    EXPECT_EQ(make_build_request(c.folder, u"/card", RunOptions{}, fs, request), c.verdict);
    EXPECT_STREQ(request.program_dir, "old");
    EXPECT_STREQ(request.scan_subpath, "");
    EXPECT_EQ(request.opt_preview, 7);
  }
}

TEST(DefaultBuildRequest, HasTheWindowsDefaults) {
  const BuildRequest request = default_build_request();
  const RunOptions window;
  EXPECT_EQ(request.opt_subfolders, int{window.subfolders});
  EXPECT_EQ(request.opt_check_signature, int{window.check_signature});
  EXPECT_EQ(request.opt_short_initial, int{window.short_initial});
  EXPECT_EQ(request.opt_update_list, int{window.update_list});
  EXPECT_EQ(request.opt_update_favourites, int{window.update_favourites});
  EXPECT_EQ(request.opt_preview, int{window.preview});
  EXPECT_STREQ(request.program_dir, "");
}

}  // namespace
}  // namespace quorbel
