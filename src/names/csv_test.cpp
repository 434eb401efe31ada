#include "names/csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quorbel {
namespace {

using Fields = std::vector<std::string>;

struct CsvCase {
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
    {"bom_only_at_the_start", "x\r\n\xEF\xBB\xBFy\r\n", {{1, {"x"}}, {2, {"\xEF\xBB\xBFy"}}}, "", 0},
    {"empty_fields_and_lines", ",,\r\n\r\nz\r\n", {{1, {"", "", ""}}, {2, {""}}, {3, {"z"}}}, "", 0},
    {"quoted_comma_and_quotes", "\"a, b\",\"say \"\"hi\"\"\"\r\n", {{1, {"a, b", "say \"hi\""}}}, "", 0},
    {"quoted_line_breaks_kept_and_counted", "\"one\r\ntwo\nthree\",x\r\nnext\r\n",
     {{1, {"one\r\ntwo\nthree", "x"}}, {4, {"next"}}}, "", 0},
    {"empty_quoted", "\"\",\"\"\n", {{1, {"", ""}}}, "", 0},
    {"quote_inside_unquoted_is_text", "a\"b,c\n", {{1, {"a\"b", "c"}}}, "", 0},
    {"utf8_untouched", "\xC3\x89lan,\xD0\x96\n", {{1, {"\xC3\x89lan", "\xD0\x96"}}}, "", 0},
    {"empty_text", "", {}, "", 0},
    {"unclosed_quote", "ok\r\n\"never\r\nclosed,x\r\n", {{1, {"ok"}}}, "a quoted field is not closed", 2},
    {"text_after_closing_quote", "a\n\"b\"c,d\n", {{1, {"a"}}},
     "a closing quote is followed by other text than a comma or a line end", 2},
};

// A case shows as its name, not as its bytes.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.what; }

class ReadCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(ReadCsv, RecordsLinesAndErrors) {
  const CsvCase& c = GetParam();
  const CsvText got = read_csv(c.text);
  std::vector<std::pair<int, Fields>> records;
  for (const CsvRecord& r : got.records) records.emplace_back(r.line, r.fields);
  EXPECT_EQ(records, c.records);
  EXPECT_EQ(got.error, c.error);
  EXPECT_EQ(got.error_line, c.error_line);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadCsv, ::testing::ValuesIn(CSV_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CsvSeparator, SemicolonsOnlyWhenTheFirstLineHasNoComma) {
  EXPECT_EQ(csv_separator_of("path;size_kib;name\r\nA,B;1;x\r\n"), ';');
  EXPECT_EQ(csv_separator_of("path,size_kib,name\nA;B,1,x\n"), ',');
  EXPECT_EQ(csv_separator_of("a;b,c\n"), ',');
  EXPECT_EQ(csv_separator_of(""), ',');
  const CsvText read = read_csv("a;\"b;c\"\r\n", ';');
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].fields, (Fields{"a", "b;c"}));
}

TEST(CsvRecord, QuotesOnlyWhatNeedsIt) {
  const std::vector<std::string_view> fields = {"plain", "a,b", "say \"x\"", "two\r\nlines", "",
                                                "lf\nonly"};
  EXPECT_EQ(csv_record(fields),
            "plain,\"a,b\",\"say \"\"x\"\"\",\"two\r\nlines\",,\"lf\nonly\"\r\n");
}

TEST(CsvRecord, WrittenThenReadGivesTheFieldsBack) {
  std::mt19937 random(16);
  const std::string alphabet = std::string("ab,\"\r\n \xC3\xA9");
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 6);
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
    const CsvText back = read_csv(text);
    ASSERT_EQ(back.error, "") << text;
    ASSERT_EQ(back.records.size(), rows.size()) << text;
    for (std::size_t r = 0; r < rows.size(); ++r) ASSERT_EQ(back.records[r].fields, rows[r]) << text;
  }
}

}  // namespace
}  // namespace quorbel
