/*
 * Splits comma-separated text into records in one forward pass, and writes records so that the
 * same pass gives their fields back. The reader holds the position, the current line and the last
 * error; it hands over one record at a time until the text ends, an error shows or the callback
 * returns false. A layout, worked out beforehand, tells it where to start and which separator
 * counts. Output goes through append_csv_record, with commas and CR LF whatever separator was
 * read.
 */
#include "names/csv.h"

#include <algorithm>

namespace quorbel {

namespace {

// Walks the text once; `line` counts the line breaks passed, inside quoted
// fields too, so that every message points at the text's own line. The one
// record is reused, so that its fields keep their capacity.
class CsvReader {
 public:
  CsvReader(std::string_view text, const CsvLayout& layout)
      : text_(text), separator_(layout.separator), at_(layout.start), line_(layout.first_line) {}

  CsvError read(const std::function<bool(const CsvRecord&)>& take) {
    CsvRecord record;
    while (at_ < text_.size()) {
      // Taken before reading, since quoted line breaks and the record's own end move line_ on.
      record.line = line_;
      if (!read_record(record)) return error_;
      if (!take(record)) break;
    }
    // Reached at the end of the text and when take returns false: stopping early is no error.
    return {};
  }

 private:
  // One record up to and past its line break; false on an error.
  bool read_record(CsvRecord& record) {
    std::size_t count = 0;
    for (;;) {
      // A slot left from the last record is used again. The reference is taken after any growth,
      // which can move the strings.
      if (count == record.fields.size()) record.fields.emplace_back();
      std::string& field = record.fields[count++];
      field.clear();
      // Only a quote as the first character opens a quoted field; in a"b it is plain text.
      if (at_ < text_.size() && text_[at_] == '"') {
        if (!read_quoted(field)) return false;
      } else {
        const std::size_t from = at_;
        while (at_ < text_.size() && text_[at_] != separator_ && !at_line_break()) ++at_;
        field.assign(text_.substr(from, at_ - from));
      }
      // After a separator another field follows even at the end of the text: "a," gives "a" and an
      // empty field.
      if (at_ < text_.size() && text_[at_] == separator_) {
        ++at_;
        continue;
      }
      // Drops what a longer record left: after a,b,c the record d must hold one field, not three.
      record.fields.resize(count);
      skip_line_break();
      return true;
    }
  }

  bool read_quoted(std::string& field) {
    // Kept for the error, as line_ moves on with the breaks inside the field.
    const int opened_on = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) {
        error_ = {"a quoted field is not closed", opened_on};
        return false;
      }
      const char c = text_[at_];
      if (c == '"') {
        // A doubled quote stands for one and the field goes on; a single one closes it.
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          field += '"';
          at_ += 2;
          continue;
        }
        ++at_;
        break;
      }
      if (at_line_break()) {
        // The field keeps its line break as written.
        const std::size_t from = at_;
        skip_line_break();
        field.append(text_.substr(from, at_ - from));
        continue;
      }
      // The plain run up to the next quote or line break, at once.
      const std::size_t end = std::min(text_.find_first_of("\"\r\n", at_), text_.size());
      // The character at at_ is neither a quote nor a break, so the run is never empty and the
      // loop moves on.
      field.append(text_.substr(at_, end - at_));
      at_ = end;
    }
    if (at_ < text_.size() && text_[at_] != separator_ && !at_line_break()) {
      error_ = {std::string("a closing quote is followed by other text than a ") +
                    separator_name() + " or a line end",
                line_};
      return false;
    }
    return true;
  }

  const char* separator_name() const {
    switch (separator_) {
      case ',':
        return "comma";
      case ';':
        return "semicolon";
      case '\t':
        return "tab";
      default:
        return "separator";
    }
  }

  bool at_line_break() const { return text_[at_] == '\n' || text_[at_] == '\r'; }

  void skip_line_break() {
    // The last record may end with the text, with no break to pass or count.
    if (at_ >= text_.size()) return;
    const bool cr = text_[at_++] == '\r';
    if (cr && at_ < text_.size() && text_[at_] == '\n') ++at_;
    ++line_;
  }

  std::string_view text_;
  char separator_;
  std::size_t at_;
  int line_;
  CsvError error_;
};

bool needs_quotes(std::string_view field) {
  // Semicolon and tab count too, so a field holding them stays whole under those separators.
  return field.find_first_of(",;\t\"\r\n") != std::string_view::npos;
}

void append_field(std::string& out, std::string_view field, bool quoted) {
  if (!quoted && !needs_quotes(field)) {
    out += field;
    return;
  }
  out += '"';
  // Each quote doubled; the runs between them as they are.
  for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos;
       field.remove_prefix(quote + 1)) {
    // The run goes out with its quote, then the quote again: a"b ends up as "a""b".
    out.append(field.substr(0, quote + 1));
    out += '"';
  }
  out += field;
  out += '"';
}

}  // namespace

CsvLayout csv_layout_of(std::string_view text, char separator) {
  CsvLayout layout;
  layout.separator = separator;
  if (text.starts_with(UTF8_BYTE_ORDER_MARK)) layout.start = UTF8_BYTE_ORDER_MARK.size();
  const std::string_view rest = text.substr(layout.start);
  constexpr std::string_view SEP = "sep=";
  // The line must be "sep=" and exactly one character. For "sep=;" and CR LF, end goes from 5 to
  // 7.
  if (rest.size() >= SEP.size() + 1 && rest.substr(0, SEP.size()) == SEP &&
      (rest.size() == SEP.size() + 1 || rest[SEP.size() + 1] == '\r' ||
       rest[SEP.size() + 1] == '\n')) {
    layout.separator = rest[SEP.size()];
    std::size_t end = SEP.size() + 1;
    if (end < rest.size() && rest[end] == '\r') ++end;
    if (end < rest.size() && rest[end] == '\n') ++end;
    // Added, not assigned, since end counts from rest and start may already be 3, past the mark.
    layout.start += end;
    layout.first_line = 2;
  }
  return layout;
}

CsvError for_each_csv_record(std::string_view text, const CsvLayout& layout,
                             const std::function<bool(const CsvRecord&)>& take) {
  return CsvReader(text, layout).read(take);
}

CsvText read_csv(std::string_view text, char separator) {
  CsvLayout layout;
  layout.separator = separator;
  if (text.starts_with(UTF8_BYTE_ORDER_MARK)) layout.start = UTF8_BYTE_ORDER_MARK.size();
  CsvText out;
  // The reader refills the same record each time, so it is copied out.
  out.error = for_each_csv_record(text, layout, [&out](const CsvRecord& r) {
    out.records.push_back(r);
    return true;
  });
  return out;
}

std::string csv_record(std::span<const CsvField> fields) {
  std::string out;
  append_csv_record(out, fields);
  return out;
}

void append_csv_record(std::string& out, std::span<const CsvField> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    append_field(out, fields[i].text, fields[i].always_quoted);
  }
  out += "\r\n";
}

std::string csv_record(std::span<const std::string_view> fields) {
  std::vector<CsvField> plain;
  for (std::string_view field : fields) plain.push_back({field, false});
  return csv_record(plain);
}

}  // namespace quorbel
