// The FAT directory reader against mtools, which reads the same images on
// its own: FAT12, FAT16 and FAT32 images made by mkfs.fat and mcopy, with a
// folder spread over clusters that do not follow each other, deleted
// entries, ~1 to ~9 and longer tails, long names over several entries, a
// short name with the code page's own letters, and a long name whose
// checksum was broken afterwards. Every entry of every folder is compared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/dos_code_page.h"
#include "common/text_encoding.h"
#include "platform/fat_volume.h"
#include "platform/file_system.h"
#include "platform/posix/fat_names.h"
#include "platform/posix/mount_table.h"
#include "support/temp_folder.h"

#ifdef __linux__
#include <sys/sysmacros.h>
#endif

namespace quorbel {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Standard output of a shell command, and whether it succeeded.
bool run(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = ::popen((command + (out ? " 2>/dev/null" : " >/dev/null 2>&1")).c_str(), "r");
  if (pipe == nullptr) return false;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, pipe)) > 0)
    if (out != nullptr) out->append(block, n);
  return ::pclose(pipe) == 0;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A FAT image made by mkfs.fat and filled by mcopy, code page 437 set for
// both, as the kernel's vfat has it by default.
class MtoolsCard {
 public:
  MtoolsCard(const TempFolder& dir, int fat, int kib) : image_((dir.path() / "card.img").string()) {
    const std::string rc = (dir.path() / "mtoolsrc").string();
    std::ofstream(rc) << "default_codepage=437\nmtools_skip_check=1\n";
    mtools_ = "MTOOLSRC=" + shell_quoted(rc) + " LC_ALL=C.UTF-8 ";
    { std::ofstream(image_, std::ios::binary); }
    fs::resize_file(image_, std::uintmax_t(kib) * 1024);
    made_ =
        run("mkfs.fat -F " + std::to_string(fat) + " --codepage=437 -s 1 " + shell_quoted(image_));
  }

  bool made() const { return made_; }
  const std::string& image() const { return image_; }
  // An mtools command on the image (its arguments quoted by the caller).
  bool mtools(const std::string& command, const std::string& arguments,
              std::string* out = nullptr) const {
    return run(mtools_ + command + " -i " + shell_quoted(image_) + " " + arguments, out);
  }

 private:
  std::string image_;
  std::string mtools_;
  bool made_ = false;
};

// What mtools names an entry by: its long name, else its short name in the
// case its flags give, in the card's code page.
std::string mtools_name(const FatFolderEntry& entry) {
  if (!entry.long_name.empty()) return wide_to_utf8(entry.long_name);
  const std::optional<std::u16string> text =
      Charset::of_code_page(437)->decode(entry.shown_short_name());
  return text ? wide_to_utf8(*text) : std::string("(not code page 437)");
}

// Compares one folder and, below it, every folder it holds; long_path and
// short_path are its paths from the root, each ending in "/".
void compare_folder(FatVolume& volume, const MtoolsCard& card,
                    const std::vector<FatFolderEntry>& entries, const std::string& long_path,
                    const std::string& short_path, int& compared) {
  SCOPED_TRACE("folder " + long_path);
  std::string listed;
  ASSERT_TRUE(card.mtools("mdir -b", shell_quoted(long_path), &listed));
  std::vector<std::string> expected_names = split_lines(listed);
  std::vector<std::string> names, wanted_short_names, arguments;
  std::string paths;
  for (const auto& entry : entries) {
    names.push_back(long_path + mtools_name(entry) + (entry.is_directory ? "/" : ""));
    paths += " " + shell_quoted(long_path + mtools_name(entry));
    wanted_short_names.push_back(short_path + entry.short_name);
  }
  EXPECT_EQ(names, expected_names);
  if (entries.empty()) return;
  std::string shorts;
  ASSERT_TRUE(card.mtools("mshortname", paths, &shorts));
  EXPECT_EQ(split_lines(shorts), wanted_short_names);
  compared += static_cast<int>(entries.size());
  for (const auto& entry : entries) {
    if (!entry.is_directory) continue;
    const auto inside = volume.folder(entry);
    ASSERT_TRUE(inside) << entry.short_name;
    compare_folder(volume, card, *inside, long_path + mtools_name(entry) + "/",
                   short_path + entry.short_name + "/", compared);
  }
}

// Breaks the checksum of the long-name entry that holds these first 13
// characters of a long name.
bool break_checksum(const std::string& image, std::u16string_view first_part) {
  std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes(fs::file_size(image), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::string needle;
  for (const char16_t c : first_part.substr(0, 5))
    needle += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  const std::size_t at = bytes.find(needle);
  if (at == std::string::npos || at == 0) return false;
  const std::size_t entry = at - 1;
  file.seekp(static_cast<std::streamoff>(entry + 13));
  file.put(static_cast<char>(bytes[entry + 13] ^ 0x5A));
  return static_cast<bool>(file);
}

class FatVolumeAgainstMtools : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FatVolumeAgainstMtools, EveryEntryAsMtoolsShowsIt) {
  const auto [fat, kib] = GetParam();
  TempFolder dir;
  MtoolsCard card(dir, fat, kib);
  ASSERT_TRUE(card.made()) << "mkfs.fat (dosfstools) could not make a FAT" << fat << " image";

  // 30 long names of one stem in one folder: ~1 to ~9 and the longer tails,
  // and a folder that grows while its files take the clusters after it.
  const fs::path tree = dir.make_folder("tree");
  for (int i = 1; i <= 30; ++i)
    dir.write("tree/ROMS/Super Mario number " + std::to_string(i) + ".rom", std::string(600, 'x'));
  dir.write("tree/ROMS/A long name that takes four long-name entries.rom", "AB");
  dir.write("tree/ROMS/Broken checksum.rom", "AB");
  dir.write("tree/ROMS/Caf\xC3\xA9.rom", "AB");        // CAF and 437's 0x90
  dir.write("tree/ROMS/\xC3\x89T\xC3\x89.ROM", "AB");  // 0x90 T 0x90: a short name alone
  dir.write("tree/ROMS/game2.rom", "AB");              // small letters in the case flags
  dir.write("tree/ROMS/Game.Rom", "AB");               // mixed case: a long name
  dir.write("tree/ROMS/Long Folder Name/Inner/Deep.rom", "AB");
  dir.write("tree/GAME3.ROM", "AB");
  ASSERT_TRUE(card.mtools("mcopy -s", shell_quoted((tree / "ROMS").string()) + " " +
                                          shell_quoted((tree / "GAME3.ROM").string()) + " ::/"));
  // Deleted entries, long names and all.
  ASSERT_TRUE(card.mtools(
      "mdel", "'::/ROMS/Super Mario number 3.rom' '::/ROMS/Super Mario number 17.rom'"));
  std::string chain;
  ASSERT_TRUE(card.mtools("mshowfat", "::/ROMS", &chain));
  EXPECT_GT(std::count(chain.begin(), chain.end(), '<'), 1) << "ROMS is not fragmented: " << chain;
  ASSERT_TRUE(break_checksum(card.image(), u"Broken checksum.rom"));

  auto device = os_file_system().open_shared_read(card.image());
  ASSERT_TRUE(device) << device.status().os_error();
  auto volume =
      FatVolume::open(std::move(*device), static_cast<std::int64_t>(fs::file_size(card.image())));
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->type(), fat == 12   ? FatType::fat12
                            : fat == 16 ? FatType::fat16
                                        : FatType::fat32);
  const auto root = volume->root();
  ASSERT_TRUE(root);
  int compared = 0;
  compare_folder(*volume, card, *root, "::/", "::/", compared);
  EXPECT_EQ(compared, 2 + (28 + 7) + 1 + 1);

  // The broken checksum leaves the short name, as mtools shows it too.
  const auto roms = volume->folder(root->at(0));
  ASSERT_TRUE(roms);
  EXPECT_TRUE(std::any_of(roms->begin(), roms->end(), [](const FatFolderEntry& e) {
    return e.short_name == "BROKEN~1.ROM" && e.long_name.empty();
  }));
}

INSTANTIATE_TEST_SUITE_P(Cards, FatVolumeAgainstMtools,
                         ::testing::Values(std::pair{12, 1440}, std::pair{16, 32 * 1024},
                                           std::pair{32, 40 * 1024}),
                         [](const auto& info) { return "FAT" + std::to_string(info.param.first); });

#ifdef __linux__

// One folder of a card the kernel's vfat has mounted: each entry as the
// reader gives it against the kernel's own names, then its folders.
void compare_with_kernel(FatVolume& volume, int folder_fd,
                         const std::vector<FatFolderEntry>& entries, const FatCharsets& charsets,
                         const std::string& path, int& compared) {
  SCOPED_TRACE("folder " + path);
  const int listing = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(listing, 0);
  const std::optional<std::vector<FatNames>> kernel = read_fat_names(listing);
  ::close(listing);
  ASSERT_TRUE(kernel);
  ASSERT_EQ(kernel->size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FatNames& theirs = (*kernel)[i];
    const FatFolderEntry& ours = entries[i];
    EXPECT_EQ(stored_short_name(theirs.short_name, charsets), ours.short_name) << theirs.name;
    // The kernel names an entry by its short name where it has no long one.
    EXPECT_EQ(theirs.name,
              ours.long_name.empty() ? theirs.short_name : wide_to_utf8(ours.long_name));
    ++compared;
    if (!ours.is_directory) continue;
    const int inner = ::openat(folder_fd, theirs.name.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(inner, 0) << theirs.name;
    const auto inside = volume.folder(ours);
    ASSERT_TRUE(inside) << theirs.name;
    compare_with_kernel(volume, inner, *inside, charsets, path + theirs.name + "/", compared);
    ::close(inner);
  }
}

// In the virtual machine of tests/vfat, on every card it mounts (the mount
// point in QUORBEL_TEST_CARD, with utf8 so that long names come whole): the
// reader on the card's device names every entry of every folder as the
// kernel's vfat does.
TEST(FatCard, TheReaderNamesEveryEntryAsTheKernel) {
  const char* card = std::getenv("QUORBEL_TEST_CARD");
  if (card == nullptr)
    GTEST_SKIP() << "no card mounted (QUORBEL_TEST_CARD, set in the virtual machine of tests/vfat)";
  const int root = ::open(card, O_RDONLY | O_DIRECTORY);
  ASSERT_GE(root, 0) << card;
  struct stat info;
  ASSERT_EQ(::fstat(root, &info), 0);
  const std::optional<MountEntry> mount =
      mount_of_device(read_mountinfo(), major(info.st_dev), minor(info.st_dev));
  ASSERT_TRUE(mount && mount->type == "vfat") << card << " is no vfat mount";
  const int device = ::open(mount->source.c_str(), O_RDONLY);
  ASSERT_GE(device, 0) << mount->source;
  const off_t size = ::lseek(device, 0, SEEK_END);
  ::close(device);
  auto image = os_file_system().open_shared_read(mount->source);
  ASSERT_TRUE(image) << mount->source;
  auto volume = FatVolume::open(std::move(*image), size);
  ASSERT_TRUE(volume) << mount->source;
  const auto entries = volume->root();
  ASSERT_TRUE(entries);
  int compared = 0;
  compare_with_kernel(*volume, root, *entries, fat_charsets(root), "/", compared);
  ::close(root);
  EXPECT_GT(compared, 10);
  std::printf("%s: %d entries as the kernel names them\n", mount->source.c_str(), compared);
}

#endif

}  // namespace
}  // namespace quorbel
