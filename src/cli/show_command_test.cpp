/*
 * Checks what describe_launcher_file makes of list and favourites files: the text layout, the JSON
 * and the problem reported for a damaged or foreign one. The input is built in memory by list_file
 * and favourites_file, and some tests then change, cut or extend those bytes to reach one
 * particular check. Where a file should be readable, an empty problem is usually asserted before
 * the text is compared. Expected strings are literal, padding included, so a change to the wording
 * or column widths must be made here too.
 */
#include "cli/show_command.h"

#include <gtest/gtest.h>

#include "cli/console_text.h"
#include "formats/favourites_format.h"
#include "support/launcher_files.h"

namespace quorbel {
namespace {

using testing::favourites_file;
using testing::list_file;
using testing::ListLine;
using testing::to_bytes;

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(ShowList, PrintsEverySectionAndEachLine) {
  // Sections are numbered 0 for #, 1 for A and so on to 26 for Z, so 1 and 5 land in A and E.
  // Positions restart in each section: ELITE is the file's second line but is shown at position 0.
  const auto bytes = to_bytes(
      list_file({{1, "ROMS\\ARK.ROM", 32, "Arkanoid"}, {5, "ROMS\\ELITE.ROM", 16, "\xC9lite"}}));
  const FileDescription d = describe_launcher_file(bytes, "romList.lch", {.all_sections = true});
  ASSERT_EQ(d.problem, "");
  EXPECT_TRUE(contains(d.text, "romList.lch: list file, 2 lines\n")) << d.text;
  EXPECT_TRUE(contains(d.text, "Section #: 0/255 lines, 0/10240 name bytes\n")) << d.text;
  // The 9 name bytes are the 8 of "Arkanoid" and its terminating zero.
  EXPECT_TRUE(contains(d.text, "Section A: 1/255 lines, 9/10240 name bytes\n")) << d.text;
  EXPECT_TRUE(contains(d.text, "Section Z: 0/255 lines")) << d.text;
  // The name is Windows-1252 in the file and UTF-8 on the console.
  EXPECT_TRUE(
      contains(d.text, "    0     16 KiB  ROMS\\ELITE.ROM                   \xC3\x89lite\n"))
      << d.text;
  // A section's lines come under its own heading, before the next section's.
  EXPECT_LT(d.text.find("Arkanoid"), d.text.find("Section B"));
}

TEST(ShowList, FoldsTheEmptySectionsIntoOneLineAtTheEnd) {
  struct Case {
    std::vector<ListLine> lines;
    const char* folded;
  } cases[] = {
      {{{1, "A.ROM", 32, "Arkanoid"}, {5, "E.ROM", 16, "Elite"}},
       "Sections #, B, C, D, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z: "
       "empty\n"},
      {{},
       "Sections #, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, "
       "Z: empty\n"},
  };
  for (const Case& c : cases) {
    const FileDescription d = describe_launcher_file(to_bytes(list_file(c.lines)), "x", {});
    ASSERT_EQ(d.problem, "");
    // The folded line must be the very last one. The search below then shows that no empty section
    // got a heading of its own as well; it works because no count here ends in 0.
    EXPECT_TRUE(d.text.ends_with(c.folded)) << d.text;
    EXPECT_EQ(d.text.find("0/255 lines"), std::string::npos) << d.text;
  }
  // One empty section among full ones.
  std::vector<ListLine> all_but_q;
  for (int s = 0; s < 27; ++s) {
    std::string path = std::to_string(s);
    path.insert(0, 1, 'R');
    // Counting A as 1, index 17 is Q. Leaving out just that one gives the singular "Section" in
    // the folded line.
    if (s != 17) all_but_q.push_back({s, path + ".ROM", 1, "x"});
  }
  const std::string text = describe_launcher_file(to_bytes(list_file(all_but_q)), "x", {}).text;
  EXPECT_TRUE(text.ends_with("Section Q: empty\n")) << text;
}

// Passing a limit is a remark in the text and not damage: the problem stays empty and the lines
// are still printed.
TEST(ShowList, MarksSectionsOverTheLaunchersLimits) {
  std::vector<ListLine> lines;
  for (int i = 0; i < 256; ++i) {
    std::string path = std::to_string(i);
    path.insert(0, 1, 'A');
    // Each name takes 40 bytes and a terminator, so 256 lines take 256 * 41 = 10496 name bytes and
    // pass both limits at once.
    lines.push_back({1, path + ".ROM", 1, std::string(40, 'a')});
  }
  const FileDescription d = describe_launcher_file(to_bytes(list_file(lines)), "x", {});
  ASSERT_EQ(d.problem, "");
  EXPECT_TRUE(
      contains(d.text, "Section A: 256/255 lines (too many), 10496/10240 name bytes (too many)\n"))
      << d.text.substr(0, 300);
  // Positions count from 0, so the 256th line stands at 255.
  EXPECT_TRUE(contains(d.text, "  255      1 KiB  A255.ROM")) << d.text.substr(d.text.size() - 200);
}

// Each limit is the most a section may hold: one more is too many.
TEST(ShowList, MarksOnlyWhatPassesALimit) {
  // The name bytes come to lines * (name_length + 1) + last_name_extra: 128 * 80 = 10240 just
  // fills the limit, and one extra byte makes 10241. Each limit is passed alone, to show that the
  // two marks are independent.
  struct Case {
    int lines;
    std::size_t name_length;  // each name's bytes, its terminator not counted
    int last_name_extra;      // bytes added to the last name
    const char* figures;
    bool over_lines;
    bool over_bytes;
  } cases[] = {
      {255, 1, 0, "Section A: 255/255 lines, 510/10240 name bytes\n", false, false},
      {256, 1, 0, "Section A: 256/255 lines (too many), 512/10240 name bytes\n", true, false},
      {128, 79, 0, "Section A: 128/255 lines, 10240/10240 name bytes\n", false, false},
      {128, 79, 1, "Section A: 128/255 lines, 10241/10240 name bytes (too many)\n", false, true},
  };
  for (const Case& c : cases) {
    std::vector<ListLine> lines;
    for (int i = 0; i < c.lines; ++i)
      lines.push_back(
          {1, "A" + std::to_string(i) + ".ROM", 1,
           std::string(c.name_length + (i + 1 == c.lines ? c.last_name_extra : 0), 'a')});
    // The same bytes go through both styles, so the marks in the text and the flags in the JSON
    // are held to the same boundary.
    const auto bytes = to_bytes(list_file(lines));
    const FileDescription text = describe_launcher_file(bytes, "x", {});
    EXPECT_TRUE(contains(text.text, c.figures)) << text.text.substr(0, 200);
    const std::string json = describe_launcher_file(bytes, "x", {.json = true}).text;
    EXPECT_TRUE(
        contains(json, std::string("\"over_line_limit\":") + (c.over_lines ? "true" : "false") +
                           ",\"over_name_bytes_limit\":" + (c.over_bytes ? "true" : "false") +
                           ",\"entries\":[{"))
        << c.figures;
  }
}

// The names stand in one column whatever the paths hold: a character that
// takes two bytes of UTF-8, or a control shown as an escape, is counted as
// the columns it takes.
TEST(ShowList, NamesLineUpBehindPathsOfEveryByte) {
  // In the file the accented path has one byte for each É, which becomes two in UTF-8; the control
  // byte 0x1B becomes the four columns of \x1b. Padding by byte count would shift the names after
  // either.
  const auto bytes = to_bytes(list_file({{1, "ROMS\\ABC.ROM", 1, "Plain"},
                                         {1, "ROMS\\\xC9T\xC9.ROM", 1, "Accented"},
                                         {1, "ROMS\\\x1B.ROM", 1, "Escaped"}}));
  const std::string text = describe_launcher_file(bytes, "x", {}).text;
  std::vector<std::size_t> name_columns;
  for (std::string_view name : {"Plain", "Accented", "Escaped"}) {
    const std::size_t at = text.find(name);
    ASSERT_NE(at, std::string::npos) << text;
    // Finds the start of the line that holds the name: the last newline before it, plus one. The
    // heading lines above guarantee that there is such a newline.
    const std::size_t line_start = text.rfind('\n', at) + 1;
    // Measures in columns, not bytes, since the prefix of the accented line is longer in bytes
    // than it looks.
    name_columns.push_back(columns_of(std::string_view(text).substr(line_start, at - line_start)));
  }
  EXPECT_EQ(name_columns, std::vector<std::size_t>(3, name_columns[0])) << text;
}

TEST(ShowList, NotesTotalsThatDisagreeWithTheNamesAndBytesAfterThem) {
  auto bytes = to_bytes(list_file({{2, "B.ROM", 1, "Bee"}}));
  // The name byte totals start at offset 120, four bytes for each section, so this is the low byte
  // of the total for section 2. The name itself takes 4 bytes, "Bee" and its zero; both figures
  // are shown and the file still counts as readable.
  bytes[120 + 4 * 2] = 40;  // the header claims 40 name bytes for B
  bytes.push_back(0x77);
  const FileDescription d = describe_launcher_file(bytes, "x", {});
  ASSERT_EQ(d.problem, "");
  EXPECT_TRUE(contains(d.text, "x: list file, 1 line, 1 byte after the last name\n")) << d.text;
  EXPECT_TRUE(contains(d.text, "Section B: 1/255 lines, 40/10240 name bytes (the names take 4)\n"))
      << d.text;
}

TEST(ShowList, JsonCarriesTheSameFigures) {
  // The name is 7 characters with its quotes, so 8 bytes with the terminator. The quotes and the
  // path's backslash must come out escaped in the JSON.
  const auto bytes = to_bytes(list_file({{26, "ROMS\\ZAP.ROM", 32, "Zap \"2\""}}));
  const FileDescription d = describe_launcher_file(bytes, "romList.lch", {.json = true});
  ASSERT_EQ(d.problem, "");
  EXPECT_TRUE(contains(d.text,
                       "{\"exit_code\":0,\"error\":null,\"file\":\"romList.lch\","
                       "\"kind\":\"romList.lch\",\"line_count\":1,"))
      << d.text;
  EXPECT_TRUE(contains(d.text,
                       "{\"section\":\"Z\",\"lines\":1,\"name_bytes\":8,\"name_bytes_found\":8,"
                       "\"over_line_limit\":false,\"over_name_bytes_limit\":false,\"entries\":"
                       "[{\"position\":0,\"size_kib\":32,\"path\":\"ROMS\\\\ZAP.ROM\","
                       "\"name\":\"Zap \\\"2\\\"\"}]}"))
      << d.text;
  // The JSON ends its line too, as the text output does.
  EXPECT_EQ(d.text.back(), '\n');
}

TEST(ShowList, DamagedFilesAreNamedByWhatIsWrong) {
  const auto good =
      to_bytes(list_file({{1, "A.ROM", 1, "A"}, {1, "B.ROM", 1, "B"}, {2, "C.ROM", 1, "C"}}));
  auto counts = good;
  // Adds one line to a section count while the header's line count stays 3, so the sum becomes 4.
  counts[66] = 1;
  auto unterminated = good;
  // The file's last byte is the zero that ends the third name; overwriting it leaves that name
  // open.
  unterminated.back() = 'x';
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {{good.begin(), good.begin() + 100},
       "damaged romList.lch: 100 bytes, fewer than the 228 of its fixed part"},
      {counts, "damaged romList.lch: its section line counts add up to 4, its line count is 3"},
      {{good.begin(), good.begin() + 300},
       "damaged romList.lch: its 3 lines need at least 330 bytes, the file has 300"},
      {unterminated, "damaged romList.lch: the name of line 3 of 3 has no terminating zero byte"},
      {{'P', 'K', 3, 4},
       "neither a romList.lch nor a VRAX.FAV file: it begins with neither the "
       "list header nor \"VRXF\""},
      {{}, "the file is empty (0 bytes)"},
  };
  // The four bytes "PK" 3 4 are reported as foreign, not as too short, so the kind is decided
  // before the length is checked. A file with a problem yields no text at all.
  for (const auto& [bytes, problem] : cases) {
    const FileDescription d = describe_launcher_file(bytes, "f", {});
    EXPECT_EQ(d.problem, problem);
    EXPECT_EQ(d.text, "");
  }
}

TEST(ShowFiles, CountsInTheSingular) {
  const FileDescription list =
      describe_launcher_file(to_bytes(list_file({{1, "A.ROM", 1, "A"}})), "romList.lch", {});
  EXPECT_TRUE(list.text.starts_with("romList.lch: list file, 1 line\n")) << list.text;
  const FileDescription favourites = describe_launcher_file(
      to_bytes(favourites_file({}, {{"A.ROM", 1, 1, 0, "A"}}, 0)), "VRAX.FAV", {});
  EXPECT_TRUE(favourites.text.starts_with("VRAX.FAV: favourites file, 1 entry\n"))
      << favourites.text;
  const auto one_line = to_bytes(list_file({{1, "A.ROM", 1, "A"}}));
  // 240 bytes reach past the fixed part of 228 but not to the end of the single line's data, so
  // the message about the lines is the one reached.
  const std::vector<std::uint8_t> cut(one_line.begin(), one_line.begin() + 240);
  EXPECT_NE(describe_launcher_file(cut, "l", {}).problem.find("its 1 line needs at least"),
            std::string::npos);
  // The last argument sets the number of entries the header announces, here 1 with none following.
  const auto announced = to_bytes(favourites_file({0xFF, 0, ""}, {}, 0, 1));
  EXPECT_EQ(describe_launcher_file(announced, "f", {}).problem,
            "damaged VRAX.FAV: its header announces 1 entry, the file holds 0");
}

TEST(ShowFavourites, PrintsTheCurrentRomAndEachEntry) {
  // Here the position is stored with each entry, so the second entry shows the 1 it was given.
  // Section 40 lies beyond Z (26) and is printed as ?40 instead of being refused.
  const auto bytes = to_bytes(
      favourites_file({7, 3, "ROMS\\GALAGA.ROM"},
                      {{"ROMS\\ZAP.ROM", 32, 26, 0, "Zap"}, {"ODD.ROM", 8, 40, 1, "Odd"}}, 0));
  const FileDescription d = describe_launcher_file(bytes, "VRAX.FAV", {});
  ASSERT_EQ(d.problem, "");
  EXPECT_EQ(d.text,
            "VRAX.FAV: favourites file, 2 entries\n"
            "Current ROM: section G, position 3: ROMS\\GALAGA.ROM\n"
            "  Z       0     32 KiB  ROMS\\ZAP.ROM                     Zap\n"
            "  ?40     1      8 KiB  ODD.ROM                          Odd\n");
}

TEST(ShowFavourites, JsonHasNullForNoCurrentRomAndForUnknownSections) {
  // The letter of an unknown section is null, but section_index keeps the raw 40 so that no
  // information is lost.
  const auto bytes =
      to_bytes(favourites_file({FAV_NO_CURRENT_ROM, 0, ""}, {{"ODD.ROM", 8, 40, 1, "Odd"}}, 0));
  const FileDescription d = describe_launcher_file(bytes, "VRAX.FAV", {.json = true});
  ASSERT_EQ(d.problem, "");
  EXPECT_EQ(d.text,
            "{\"exit_code\":0,\"error\":null,\"file\":\"VRAX.FAV\",\"kind\":\"VRAX.FAV\","
            "\"entry_count\":1,\"current\":null,"
            "\"entries\":[{\"section\":null,\"section_index\":40,\"position\":1,\"size_kib\":8,"
            "\"path\":\"ODD.ROM\",\"name\":\"Odd\"}]}\n");
}

// Bytes of the file that would steer the terminal or break the layout are
// shown as escapes; JSON escapes them its own way.
TEST(ShowControlBytes, TextShowsThemAsEscapesAndJsonAsItsOwn) {
  const auto list =
      to_bytes(list_file({{18, "ROMS\\R\x1B.ROM", 8, "\x1B[31mRed\nTwo\tlines\x7F"}}));
  const FileDescription text = describe_launcher_file(list, "l", {});
  ASSERT_EQ(text.problem, "");
  // The escaped path takes 14 columns, \x1b counting as 4, and 19 spaces fill it up to the 33
  // columns at which the name begins.
  EXPECT_TRUE(contains(text.text, "    0      8 KiB  ROMS\\R\\x1b.ROM" + std::string(19, ' ') +
                                      "\\x1b[31mRed\\nTwo\\tlines\\x7f\n"))
      << text.text;
  EXPECT_TRUE(
      contains(describe_launcher_file(list, "l", {.json = true}).text,
               "\"path\":\"ROMS\\\\R\\u001b.ROM\",\"name\":\"\\u001b[31mRed\\nTwo\\tlines\x7F\""));

  const auto favourites = to_bytes(favourites_file(
      {7, 3, "ROMS\\G\r.ROM"}, {{"ROMS\\Z\n.ROM", 32, 26, 0, "Zap\x1B]0;title\x07"}}, 0));
  const FileDescription shown = describe_launcher_file(favourites, "VRAX.FAV", {});
  ASSERT_EQ(shown.problem, "");
  // The path of the current ROM is escaped like those of the entries. Carriage return and newline
  // get their short forms, while the bell byte 0x07 is written in hex.
  EXPECT_EQ(shown.text,
            "VRAX.FAV: favourites file, 1 entry\n"
            "Current ROM: section G, position 3: ROMS\\G\\r.ROM\n"
            "  Z       0     32 KiB  ROMS\\Z\\n.ROM                     Zap\\x1b]0;title\\x07\n");
}

TEST(ShowFavourites, DamagedFilesAreNamedByWhatIsWrong) {
  auto short_file = to_bytes(favourites_file({0xFF, 0, ""}, {}, 0));
  // The first bytes survive the cut, so the file is still recognised as VRAX.FAV and fails on its
  // length.
  short_file.resize(20);
  EXPECT_EQ(describe_launcher_file(short_file, "f", {}).problem,
            "damaged VRAX.FAV: 20 bytes, fewer than the 48 of its header");
  // Announces 5 entries but holds 1, which must be reported as damage rather than printed as a
  // shorter list.
  const auto truncated = to_bytes(favourites_file({0xFF, 0, ""}, {{"A.ROM", 1, 1, 0, "A"}}, 0, 5));
  EXPECT_EQ(describe_launcher_file(truncated, "f", {}).problem,
            "damaged VRAX.FAV: its header announces 5 entries, the file holds 1");
}

}  // namespace
}  // namespace quorbel
