/*
 * Builds JSON by appending to one string, with no tree in between. Keys, values and opening
 * brackets pass through before_value, which decides on the comma from a stack holding one flag for
 * each open container. The caller has to balance the opening and closing calls and give a key
 * before each value in an object.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

void append_escape(std::string& out, char16_t unit) {
  // Backslash, u, four hex digits and the final zero take 7 of the 8 bytes.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
  out += buffer;
}

}  // namespace

std::string json_quote(std::string_view utf8) {
  // Through UTF-16: the conversion marks every byte that is not UTF-8 as a
  // lone surrogate, and those are the units that JSON cannot carry.
  const std::u16string wide = utf8_to_wide(utf8);
  std::string out = "\"";
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t unit = wide[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // A high surrogate followed by a low one is a single character, so both units are converted
    // together and the second is skipped.
    if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      out += wide_to_utf8(wide.substr(i, 2));
      ++i;
    } else if (high || low) {
      out += "\\ufffd";
    } else if (unit == u'"') {
      out += "\\\"";
    } else if (unit == u'\\') {
      out += "\\\\";
    } else if (unit == u'\n') {
      out += "\\n";
    } else if (unit == u'\r') {
      out += "\\r";
    } else if (unit == u'\t') {
      out += "\\t";
    } else if (unit < 0x20) {
      append_escape(out, unit);
    } else {
      out += wide_to_utf8(std::u16string_view(&wide[i], 1));
    }
  }
  out += '"';
  return out;
}

// After a key the comma is already settled, so the value only clears the flag. Otherwise the first
// item of a container marks it and later ones get a comma: 1 and 2 in an array give [1,2]. At the
// top level the stack is empty and nothing is added.
void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!container_has_items_.empty()) {
    if (container_has_items_.back()) text_ += ',';
    container_has_items_.back() = true;
  }
}

JsonWriter& JsonWriter::open(char bracket) {
  // This has to come before the push, so that the comma and the mark belong to the parent and not
  // to the new container.
  before_value();
  text_ += bracket;
  container_has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  text_ += bracket;
  container_has_items_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::begin_object() { return open('{'); }
JsonWriter& JsonWriter::end_object() { return close('}'); }
JsonWriter& JsonWriter::begin_array() { return open('['); }
JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  text_ += json_quote(name);
  text_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view utf8) {
  before_value();
  text_ += json_quote(utf8);
  return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  before_value();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  before_value();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  text_ += "null";
  return *this;
}

JsonWriter& begin_result_object(JsonWriter& json, int exit_code, std::string_view error) {
  // The object stays open so that the caller can add its own members, and has to be closed with
  // end_object.
  json.begin_object().field("exit_code", exit_code).key("error");
  return error.empty() ? json.null() : json.string(error);
}

}  // namespace quorbel
