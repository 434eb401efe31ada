/*
 * Checks the CSV reader and writer first by fixed cases and then against each other, with random
 * records written and read back. The table cases go through read_csv with its default comma, and
 * compare fields, starting lines and errors together. Separate tests cover the "sep=" line,
 * stopping from the callback, the reused record and the quoting on output.
 */
#include "names/csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quorbel {
namespace {

using Fields = std::vector<std::string>;

// One input and all that read_csv must give for it. A failing input still lists the records that
// come before its error.
struct CsvCase {
  // Also the test's name in GoogleTest, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  std::string text;
  std::vector<std::pair<int, Fields>> records;  // line and fields of each
  std::string error;
  int error_line = 0;
};

const CsvCase CSV_CASES[] = {
    {"crlf", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}, "", 0},
    {"lf_and_no_final_break", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}, "", 0},
    {"lone_cr", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}, "", 0},
    {"bom_passed_over", "\xEF\xBB\xBFpath,name\r\n", {{1, {"path", "name"}}}, "", 0},
    {"bom_only_at_the_start",
     "x\r\n\xEF\xBB\xBFy\r\n",
     {{1, {"x"}}, {2, {"\xEF\xBB\xBFy"}}},
     "",
     0},
    {"empty_fields_and_lines",
     ",,\r\n\r\nz\r\n",
     {{1, {"", "", ""}}, {2, {""}}, {3, {"z"}}},
     "",
     0},
    {"quoted_comma_and_quotes",
     "\"a, b\",\"say \"\"hi\"\"\"\r\n",
     {{1, {"a, b", "say \"hi\""}}},
     "",
     0},
    {"quoted_line_breaks_kept_and_counted",
     "\"one\r\ntwo\nthree\",x\r\nnext\r\n",
     {{1, {"one\r\ntwo\nthree", "x"}}, {4, {"next"}}},
     "",
     0},
    {"empty_quoted", "\"\",\"\"\n", {{1, {"", ""}}}, "", 0},
    {"quote_inside_unquoted_is_text", "a\"b,c\n", {{1, {"a\"b", "c"}}}, "", 0},
    {"utf8_untouched", "\xC3\x89lan,\xD0\x96\n", {{1, {"\xC3\x89lan", "\xD0\x96"}}}, "", 0},
    {"empty_text", "", {}, "", 0},
    {"unclosed_quote",
     "ok\r\n\"never\r\nclosed,x\r\n",
     {{1, {"ok"}}},
     "a quoted field is not closed",
     2},
    {"text_after_closing_quote",
     "a\n\"b\"c,d\n",
     {{1, {"a"}}},
     "a closing quote is followed by other text than a comma or a line end",
     2},
};

// A case shows as its name, not as its bytes.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.what; }

class ReadCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(ReadCsv, RecordsLinesAndErrors) {
  const CsvCase& c = GetParam();
  const CsvText got = read_csv(c.text);
  std::vector<std::pair<int, Fields>> records;
  // Turned into pairs, which compare with ==, as CsvRecord defines no such operator.
  for (const CsvRecord& r : got.records) records.emplace_back(r.line, r.fields);
  EXPECT_EQ(records, c.records);
  EXPECT_EQ(got.error.text, c.error);
  EXPECT_EQ(got.error.line, c.error_line);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadCsv, ::testing::ValuesIn(CSV_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CsvLayout, ASepLineNamesTheSeparatorAndIsPassedOver) {
  struct Case {
    const char* text;
    char separator;
    // In bytes: "sep=;" with CR LF makes 7; a mark of 3, "sep=", a tab and LF make 9.
    std::size_t start;
    int first_line;
  } cases[] = {
      {"sep=;\r\npath;name\r\n", ';', 7, 2},
      {"\xEF\xBB\xBFsep=\t\npath\tname\n", '\t', 9, 2},
      {"sep=,", ',', 5, 2},
      {"\xEF\xBB\xBFpath,name\r\n", ',', 3, 1},
      {"sep=;x\r\n", ',', 0, 1},  // not a sep line: a record like any other
      {"", ',', 0, 1},
  };
  for (const Case& c : cases) {
    const CsvLayout layout = csv_layout_of(c.text);
    EXPECT_EQ(layout.separator, c.separator) << c.text;
    EXPECT_EQ(layout.start, c.start) << c.text;
    EXPECT_EQ(layout.first_line, c.first_line) << c.text;
  }
  std::vector<std::pair<int, Fields>> records;
  // The layout comes from the "sep=" line alone: it depends only on how a text begins, so its
  // start of 7 fits the longer text.
  const CsvError error =
      for_each_csv_record("sep=;\r\na;\"b;c\"\r\nd\te;f\r\n", csv_layout_of("sep=;\r\n"),
                          [&records](const CsvRecord& r) {
                            records.emplace_back(r.line, r.fields);
                            return true;
                          });
  EXPECT_EQ(error.text, "");
  // The quoted semicolon and the bare tab are both field text here.
  EXPECT_EQ(records, (std::vector<std::pair<int, Fields>>{{2, {"a", "b;c"}}, {3, {"d\te", "f"}}}));
}

TEST(CsvRecords, EachIsGivenInTurnUntilTheTakerStops) {
  int given = 0;
  const CsvError error =
      for_each_csv_record("a\nb,c\n\"unclosed\n", {}, [&given](const CsvRecord& r) {
        ++given;
        // The one field of "a" lets reading go on; the two of "b,c" stop it.
        return r.fields.size() < 2;
      });
  EXPECT_EQ(given, 2);
  EXPECT_EQ(error.text, "");  // stopped before the broken record
  // A record reuses the last one's fields but holds only its own.
  std::vector<Fields> seen;
  for_each_csv_record("a,b,c\nd\n", {}, [&seen](const CsvRecord& r) {
    seen.push_back(r.fields);
    return true;
  });
  // Without the resize in read_record the second record would still have three fields.
  EXPECT_EQ(seen, (std::vector<Fields>{{"a", "b", "c"}, {"d"}}));
}

TEST(CsvRecord, QuotesOnlyWhatNeedsIt) {
  const std::vector<std::string_view> fields = {"plain", "a,b",      "say \"x\"", "two\r\nlines",
                                                "",      "lf\nonly", "a;b",       "tab\there"};
  EXPECT_EQ(
      csv_record(fields),
      "plain,\"a,b\",\"say \"\"x\"\"\",\"two\r\nlines\",,\"lf\nonly\",\"a;b\",\"tab\there\"\r\n");
  // always_quoted puts quotes even around an empty field, while 16 without it stays bare.
  const std::vector<CsvField> text_fields = {
      {"plain", true}, {"16", false}, {"", true}, {"a\"b", true}};
  EXPECT_EQ(csv_record(text_fields), "\"plain\",16,\"\",\"a\"\"b\"\r\n");
  // Quotes at either end and side by side; a record appended after others.
  std::string out = "before\r\n";
  // A lone quote becomes four: itself doubled and one on each side. The second field is quoted
  // without being told to, because it holds quotes.
  const std::vector<CsvField> quotes = {{"\"", true}, {"\"\"x\"", false}};
  append_csv_record(out, quotes);
  EXPECT_EQ(out, "before\r\n\"\"\"\",\"\"\"\"\"x\"\"\"\r\n");
}

TEST(CsvRecord, WrittenThenReadGivesTheFieldsBack) {
  // A fixed seed, so a failing round comes up again on the next run.
  std::mt19937 random(16);
  // Four of the nine characters are special: comma, quote, CR and LF. The last two bytes form one
  // UTF-8 letter but are picked singly, so broken UTF-8 must come back byte for byte too. Without
  // an EF byte no text can begin with a byte-order mark, which read_csv would pass over.
  const std::string alphabet = std::string("ab,\"\r\n \xC3\xA9");
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 6);
  // At least 1, because a record read back has at least one field.
  std::uniform_int_distribution<int> width(1, 4);
  for (int round = 0; round < 300; ++round) {
    std::vector<Fields> rows(3);
    std::string text;
    for (Fields& row : rows) {
      for (int f = width(random); f > 0; --f) {
        std::string field;
        for (int k = length(random); k > 0; --k) field += alphabet[pick(random)];
        row.push_back(field);
      }
      // A record of one empty field is an empty line, which reads back as such.
      const std::vector<std::string_view> views(row.begin(), row.end());
      text += csv_record(views);
    }
    // All three rows are read as one text, so a badly quoted break would shift the records after
    // it.
    const CsvText back = read_csv(text);
    ASSERT_EQ(back.error.text, "") << text;
    // Must hold before the loop, which indexes the records by row; ASSERT leaves the test here.
    ASSERT_EQ(back.records.size(), rows.size()) << text;
    for (std::size_t r = 0; r < rows.size(); ++r)
      ASSERT_EQ(back.records[r].fields, rows[r]) << text;
  }
}

}  // namespace
}  // namespace quorbel
