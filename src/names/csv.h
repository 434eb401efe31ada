// Comma-separated values as RFC 4180 has them, as spreadsheet programs read
// and write them: fields quoted when they hold a separator, a quote or a line
// break, quotes doubled inside, records ended by CR LF (LF and a lone CR are
// read too), a UTF-8 byte-order mark before the first record passed over.
#pragma once

#include <functional>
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

// Why a text is not CSV, and the line where that shows; empty when it is.
struct CsvError {
  std::string text;
  int line = 0;
};

// Where the records of a text begin and what separates their fields.
struct CsvLayout {
  char separator = ',';
  std::size_t start = 0;  // past the byte-order mark and a "sep=" line
  int first_line = 1;     // the line of the text at start
};

// The layout of a text: a first line "sep=X" (as spreadsheet programs write
// it to name the separator) sets it, else `separator`.
CsvLayout csv_layout_of(std::string_view text, char separator = ',');

// Gives each record of the text in order to `take`, one at a time, until it
// returns false; memory is that of the record at hand. A record of one empty
// field (an empty line) is given too; a line break at the very end starts no
// record. Reading stops at the first error, after the records before it.
CsvError for_each_csv_record(std::string_view text, const CsvLayout& layout,
                             const std::function<bool(const CsvRecord&)>& take);

struct CsvText {
  std::vector<CsvRecord> records;
  CsvError error;
};

// Every record of the text at once (for small texts); a "sep=" line is a
// record like any other.
CsvText read_csv(std::string_view text, char separator = ',');

struct CsvField {
  std::string_view text;
  bool always_quoted = false;  // text fields: a spreadsheet keeps a quoted one as text
};

// One record with its CR LF; a field not always quoted is quoted only when it
// needs to be.
std::string csv_record(std::span<const CsvField> fields);
// The same at the end of out.
void append_csv_record(std::string& out, std::span<const CsvField> fields);
std::string csv_record(std::span<const std::string_view> fields);

}  // namespace quorbel
