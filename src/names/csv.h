// Comma-separated values as RFC 4180 has them, as spreadsheet programs read
// and write them: fields quoted when they hold a comma, a quote or a line
// break, quotes doubled inside, records ended by CR LF (LF and a lone CR are
// read too), a UTF-8 byte-order mark before the first record passed over.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

struct CsvRecord {
  int line = 0;  // of the text, from 1, where the record begins
  std::vector<std::string> fields;
};

struct CsvText {
  std::vector<CsvRecord> records;
  // Not empty when the text is not CSV; records then stop before error_line.
  std::string error;
  int error_line = 0;
};

// Every record of the text, in order. A record of one empty field (an empty
// line) is kept; a line break at the very end starts no record.
CsvText read_csv(std::string_view text, char separator = ',');

// The separator of a text whose first line names its columns: ";" when that
// line has semicolons and no comma (spreadsheet programs write such files
// where the comma is the decimal sign), else ",".
char csv_separator_of(std::string_view text);

// One record with its CR LF, each field quoted only when it needs to be.
std::string csv_record(std::span<const std::string_view> fields);

}  // namespace quorbel
