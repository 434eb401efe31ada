#include "names/csv.h"

namespace quorbel {

namespace {

// Walks the text once; `line` counts the line breaks passed, inside quoted
// fields too, so that every message points at the text's own line.
class CsvReader {
 public:
  CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {
    if (text_.starts_with(UTF8_BYTE_ORDER_MARK)) at_ = UTF8_BYTE_ORDER_MARK.size();
  }

  CsvText read() {
    CsvText out;
    while (at_ < text_.size()) {
      CsvRecord record;
      record.line = line_;
      if (!read_record(record, out)) return out;
      out.records.push_back(std::move(record));
    }
    return out;
  }

 private:
  // One record up to and past its line break; false on an error.
  bool read_record(CsvRecord& record, CsvText& out) {
    for (;;) {
      std::string field;
      if (at_ < text_.size() && text_[at_] == '"') {
        if (!read_quoted(field, out)) return false;
      } else {
        while (at_ < text_.size() && text_[at_] != separator_ && !at_line_break()) field += text_[at_++];
      }
      record.fields.push_back(std::move(field));
      if (at_ < text_.size() && text_[at_] == separator_) {
        ++at_;
        continue;
      }
      skip_line_break();
      return true;
    }
  }

  bool read_quoted(std::string& field, CsvText& out) {
    const int opened_on = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) {
        out.error = "a quoted field is not closed";
        out.error_line = opened_on;
        return false;
      }
      const char c = text_[at_];
      if (c == '"') {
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
      field += c;
      ++at_;
    }
    if (at_ < text_.size() && text_[at_] != separator_ && !at_line_break()) {
      out.error = std::string("a closing quote is followed by other text than a ") +
                  (separator_ == ',' ? "comma" : "separator") + " or a line end";
      out.error_line = line_;
      return false;
    }
    return true;
  }

  bool at_line_break() const { return text_[at_] == '\n' || text_[at_] == '\r'; }

  void skip_line_break() {
    if (at_ >= text_.size()) return;
    const bool cr = text_[at_++] == '\r';
    if (cr && at_ < text_.size() && text_[at_] == '\n') ++at_;
    ++line_;
  }

  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
};

bool needs_quotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

CsvText read_csv(std::string_view text, char separator) { return CsvReader(text, separator).read(); }

char csv_separator_of(std::string_view text) {
  const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
  const bool semicolons = first_line.find(';') != std::string_view::npos &&
                          first_line.find(',') == std::string_view::npos;
  return semicolons ? ';' : ',';
}

std::string csv_record(std::span<const std::string_view> fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    const std::string_view field = fields[i];
    if (!needs_quotes(field)) {
      out += field;
      continue;
    }
    out += '"';
    for (char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
  return out;
}

}  // namespace quorbel
