// Damaged, foreign and odd files where quorbel-cli looks for the old list and
// favourites, as old versions, other programs and failing SD cards leave them.
// Whatever it finds, a run ends normally, or refuses to lose names it cannot
// read; it says "existing romList.lch ignored (unreadable)" when the list
// cannot be used ("(empty)" for one of 0 bytes; nothing when it can), and keeps what it replaces as
// ".bak".
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "card_folder.h"
#include "cli_process.h"
#include "formats/romlist_format.h"
#include "launcher_files.h"

namespace quorbel::testing {
namespace {

constexpr char IGNORED[] = "existing romList.lch ignored (unreadable)";
constexpr char IGNORED_EMPTY[] = "existing romList.lch ignored (empty)";

// The card's three images and the names that the old list gives them.
const std::vector<Rom> OLD_ENTRIES = {
    {"ROMS\\R00001.ROM", "Custom One", 1},
    {"ROMS\\R00002.ROM", "Custom Two", 1},
    {"ROMS\\R00003.ROM", "Custom Three", 1},
};

// 228 fixed bytes, 3 lines of 34, then 35 bytes of names: 365 bytes.
std::string old_list() { return as_text(fuzz::encode_list(testing::table_of(OLD_ENTRIES), 0)); }

bool has_line(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// Path -> display name of a list file's entries; empty when it is unreadable.
std::map<std::string, std::string> names_in(const std::optional<std::string>& list) {
  std::map<std::string, std::string> names;
  RomTable table;
  if (!list ||
      !read_rom_list(reinterpret_cast<const std::uint8_t*>(list->data()), list->size(), table))
    return names;
  for (const RomEntry& e : table.entries) names[e.short_path] = std::string(display_name_of(e));
  return names;
}

std::map<std::string, std::string> kept_names() {
  std::map<std::string, std::string> names;
  for (const Rom& e : OLD_ENTRIES) names[e.path] = e.name;
  return names;
}

std::map<std::string, std::string> scanned_names() {
  return {{"ROMS\\R00001.ROM", "R00001.ROM"},
          {"ROMS\\R00002.ROM", "R00002.ROM"},
          {"ROMS\\R00003.ROM", "R00003.ROM"}};
}

class Card : public ::testing::Test {
 protected:
  Card() { card.add_roms("R", 3); }

  CliResult run(std::vector<std::string> options = {}) {
    CliLimits limits;
    limits.timeout_seconds = 10;
    CliResult result = run_cli(card.run_arguments(std::move(options)), limits);
    EXPECT_FALSE(result.timed_out) << "the run hung";
    // A failure is also said on standard error; the test of it looks there.
    if (result.exit_code == 0) {
      EXPECT_EQ(result.err, "");
    }
    return result;
  }

  bool is_regular_file(std::string_view name) {
    struct stat info;
    return ::lstat(card.path(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  CardFolder card;
};

// ---- Damaged lists: each is ignored or used, and kept as the backup.

struct DamagedList {
  const char* name;
  std::function<std::string(std::string)> damage;
  bool ignored;  // else its names are kept
};

void PrintTo(const DamagedList& c, std::ostream* os) { *os << c.name; }

std::function<std::string(std::string)> cut_to(std::size_t size) {
  return [size](std::string list) { return list.substr(0, size); };
}

std::function<std::string(std::string)> set_byte(std::size_t at, char value) {
  return [at, value](std::string list) {
    list[at] = value;
    return list;
  };
}

const DamagedList DAMAGED_LISTS[] = {
    {"zero_length", cut_to(0), true},
    {"one_byte", cut_to(1), true},
    {"below_fixed_part", cut_to(227), true},
    {"fixed_part_only", cut_to(228), true},
    {"inside_the_lines", cut_to(300), true},
    {"lines_without_names", cut_to(330), true},
    {"inside_the_names", cut_to(345), true},
    {"last_name_unterminated", cut_to(364), true},
    {"wrong_header", set_byte(0, 'X'), true},
    {"header_differs_at_byte_21", set_byte(21, 'X'), true},
    {"header_differs_after_byte_21", set_byte(40, '9'), false},
    {"section_counts_one_over", set_byte(66 + 2 * 3, 4), true},
    {"line_count_one_over", set_byte(64, 4), true},
    {"huge_line_count",
     [](std::string list) {
       std::fill(list.begin() + 64, list.begin() + 120, '\0');
       list[64] = list[65] = list[66] = list[67] = '\xFF';  // 65535 lines, all in section 0
       return list;
     },
     true},
    {"section_name_bytes_garbage",
     [](std::string list) {
       std::fill(list.begin() + 120, list.begin() + 228, '\xEE');
       return list;
     },
     false},
    {"garbage_after_the_names", [](std::string list) { return list + std::string(1000, '\x9C'); },
     false},
    {"lower_case_paths",
     [](std::string list) {
       std::transform(list.begin() + 234, list.begin() + 330, list.begin() + 234,
                      [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
       return list;
     },
     false},
};

class DamagedListTest : public Card, public ::testing::WithParamInterface<DamagedList> {};

// A list whose names cannot be read is replaced only with --force, which
// keeps its bytes as ".bak"; a later run does not overwrite that ".bak"
// without --force either. An empty list holds no names to lose.
TEST_P(DamagedListTest, IsIgnoredOrUsedAndKeptAsBackup) {
  const DamagedList& c = GetParam();
  const std::string damaged = c.damage(old_list());
  card.write("romList.lch", damaged);
  const bool asks = c.ignored && !damaged.empty();
  if (asks) {
    const CliResult refused = run();
    EXPECT_EQ(refused.exit_code, 6) << refused.out;
    EXPECT_NE(refused.err.find("cannot be read (damaged: "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(card.path("romList.lch").string() + "; --force"), std::string::npos)
        << refused.err;
    EXPECT_EQ(card.read("romList.lch"), damaged);
    EXPECT_FALSE(card.read("romList.lch.bak"));
  }
  CliResult result = run(asks ? std::vector<std::string>{"--force"} : std::vector<std::string>{});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  // An empty list is said to be empty, not unreadable.
  EXPECT_EQ(has_line(result.out, damaged.empty() ? IGNORED_EMPTY : IGNORED), c.ignored)
      << result.out;
  EXPECT_EQ(names_in(card.read("romList.lch")), c.ignored ? scanned_names() : kept_names());
  // An empty list leaves no copy: it holds nothing, and its copy would only
  // overwrite an older ".bak".
  if (damaged.empty())
    EXPECT_FALSE(card.read("romList.lch.bak"));
  else
    EXPECT_EQ(card.read("romList.lch.bak"), damaged);
  // A ".bak" that holds a list (its bytes begin as one) is kept.
  if (asks &&
      is_rom_list_file({reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()})) {
    const CliResult later = run();
    EXPECT_EQ(later.exit_code, 6) << later.out;
    EXPECT_NE(later.err.find(card.path("romList.lch.bak").string()), std::string::npos)
        << later.err;
    EXPECT_EQ(card.read("romList.lch.bak"), damaged);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedListTest, ::testing::ValuesIn(DAMAGED_LISTS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damaged favourites: read as far as whole entries go, or left alone.

struct DamagedFavourites {
  const char* name;
  std::string bytes;
  int kept;  // -1: not a favourites file, left as it is
};

void PrintTo(const DamagedFavourites& c, std::ostream* os) { *os << c.name; }

std::string favourites(int count_byte, std::size_t cut = std::string::npos) {
  const fuzz::OldFavourite entries[] = {
      {"ROMS\\R00001.ROM", 26}, {"ROMS\\R00002.ROM", 3}, {"ROMS\\R00003.ROM", 3}};
  return as_text(fuzz::old_favourites(0xFF, "", entries, count_byte)).substr(0, cut);
}

const DamagedFavourites DAMAGED_FAVOURITES[] = {
    {"huge_entry_count", favourites(255), 3},
    {"count_past_the_end", favourites(64, 48 + 2 * 106 + 50), 2},
    {"header_only_with_entries_counted", favourites(3, 48), -1},
    {"zero_length", "", -1},
    {"one_byte_short_of_a_header", favourites(3, 47), -1},
    {"wrong_magic", "VRXG" + favourites(3).substr(4), -1},
};

class DamagedFavouritesTest : public Card,
                              public ::testing::WithParamInterface<DamagedFavourites> {};

TEST_P(DamagedFavouritesTest, AreRebuiltFromWholeEntriesOrLeftAlone) {
  const DamagedFavourites& c = GetParam();
  card.write("romList.lch", old_list());
  card.write("VRAX.FAV", c.bytes);
  CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_FALSE(has_line(result.out, IGNORED));
  if (c.kept < 0) {
    EXPECT_EQ(card.read("VRAX.FAV"), c.bytes);
    EXPECT_FALSE(std::filesystem::exists(card.path("VRAX.FAV.bak")));
  } else {
    EXPECT_EQ(card.read("VRAX.FAV").value_or("").size(),
              48u + 106u * static_cast<unsigned>(c.kept));
    EXPECT_EQ(card.read("VRAX.FAV.bak"), c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFavouritesTest, ::testing::ValuesIn(DAMAGED_FAVOURITES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What else can stand where the list belongs.

TEST_F(Card, FolderNamedLikeTheListIsNotReadAndNotReplaced) {
  std::filesystem::create_directory(card.path("romList.lch"));
  card.write("romList.lch/keep.txt", "user data");
  CliResult result = run();
  // Replacing the folder would delete the user's files: the write fails instead.
  EXPECT_EQ(result.exit_code, 5) << result.out;
  EXPECT_TRUE(has_line(result.out, "cannot write " + card.path("romList.lch").string()))
      << result.out;
  EXPECT_EQ(result.err, "quorbel-cli: cannot write " + card.path("romList.lch").string() + ": " +
                            std::strerror(EISDIR) + "\n");
  EXPECT_FALSE(has_line(result.out, IGNORED));
  EXPECT_EQ(card.read("romList.lch/keep.txt"), "user data");
  // Nothing of the failed run is left beside it.
  EXPECT_FALSE(card.read("romList.lch.tmp"));
}

TEST_F(Card, ListBesideAFolderOfTheSameNameIsFoundAndReplaced) {
  std::filesystem::create_directory(card.path("romList.lch"));
  card.write("romList.lch/keep.txt", "user data");
  card.write("ROMLIST.LCH", old_list());
  if (card.read("romList.lch/keep.txt") != "user data") GTEST_SKIP() << "names fold case here";
  CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_FALSE(has_line(result.out, IGNORED));
  EXPECT_EQ(names_in(card.read("ROMLIST.LCH")), kept_names());
  EXPECT_EQ(card.read("ROMLIST.LCH.bak"), old_list());
  EXPECT_EQ(card.read("romList.lch/keep.txt"), "user data");
}

TEST_F(Card, ListThatIsALinkIsReadThroughItAndReplacedByAFile) {
  card.write("elsewhere.lch", old_list());
  ASSERT_EQ(::symlink("elsewhere.lch", card.path("romList.lch").c_str()), 0);
  CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_FALSE(has_line(result.out, IGNORED));
  EXPECT_TRUE(is_regular_file("romList.lch"));
  EXPECT_EQ(names_in(card.read("romList.lch")), kept_names());
  EXPECT_EQ(card.read("romList.lch.bak"), old_list());
  EXPECT_EQ(card.read("elsewhere.lch"), old_list());
}

TEST_F(Card, FavouritesThatAreALinkAreReadThroughItAndReplacedByAFile) {
  card.write("romList.lch", old_list());
  const std::string old = favourites(3);
  card.write("elsewhere.fav", old);
  ASSERT_EQ(::symlink("elsewhere.fav", card.path("VRAX.FAV").c_str()), 0);
  CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_TRUE(is_regular_file("VRAX.FAV"));
  EXPECT_EQ(card.read("VRAX.FAV").value_or("").size(), 48u + 3 * 106u);
  EXPECT_EQ(card.read("VRAX.FAV.bak"), old);
  EXPECT_EQ(card.read("elsewhere.fav"), old);
}

TEST_F(Card, FolderNamedLikeTheFavouritesIsLeftAlone) {
  card.write("romList.lch", old_list());
  std::filesystem::create_directory(card.path("VRAX.FAV"));
  card.write("VRAX.FAV/keep.txt", "user data");
  CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(card.read("VRAX.FAV/keep.txt"), "user data");
  EXPECT_FALSE(std::filesystem::exists(card.path("VRAX.FAV.bak")));
  EXPECT_FALSE(std::filesystem::exists(card.path("VRAX.FAV.tmp")));
}

// Things that are no file to read: each must neither block nor be copied
// without end, and gives way to a regular list file.
struct NotAFile {
  const char* name;
  std::function<void(CardFolder&)> make;
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

const NotAFile NOT_A_FILE[] = {
    {"dangling_link",
     [](CardFolder& c) { ASSERT_EQ(::symlink("nowhere.lch", c.path("romList.lch").c_str()), 0); }},
    {"link_to_a_folder",
     [](CardFolder& c) {
       std::filesystem::create_directory(c.path("lists"));
       ASSERT_EQ(::symlink("lists", c.path("romList.lch").c_str()), 0);
     }},
    {"named_pipe",
     [](CardFolder& c) { ASSERT_EQ(::mkfifo(c.path("romList.lch").c_str(), 0644), 0); }},
    {"link_to_an_endless_device",
     [](CardFolder& c) { ASSERT_EQ(::symlink("/dev/zero", c.path("romList.lch").c_str()), 0); }},
};

class NotAFileTest : public Card, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileTest, NeitherBlocksNorStopsTheNewList) {
  GetParam().make(card);
  CliResult result = run();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_TRUE(is_regular_file("romList.lch"));
  EXPECT_EQ(names_in(card.read("romList.lch")), scanned_names());
  if (auto backup = card.read("romList.lch.bak")) {
    EXPECT_EQ(backup->size(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NotAFileTest, ::testing::ValuesIn(NOT_A_FILE),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorbel::testing
