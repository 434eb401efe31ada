#include "platform/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/excerpt.h"
#include "common/text_encoding.h"

namespace quorbel {

namespace {

// A position in text that is viewed, not copied, so the document must outlive the cursor. at_
// never exceeds the text's size, which keeps every substr(at_) in range; peek() needs at_end() to
// be false first.
class PrologCursor {
 public:
  explicit PrologCursor(std::span<const std::uint8_t> bytes)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

  bool at_end() const { return at_ >= text_.size(); }
  bool starts(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }
  char peek() const { return text_[at_]; }
  void advance(std::size_t count) { at_ = std::min(text_.size(), at_ + count); }
  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n'))
      ++at_;
  }
  // Moves past the next `end`, or to the end of the text.
  void skip_past(std::string_view end) {
    const std::size_t found = text_.find(end, at_);
    at_ = found == std::string_view::npos ? text_.size() : found + end.size();
  }
  std::string_view rest() const { return text_.substr(at_); }
  int line() const {
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + at_, '\n'));
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The value of the XML declaration's encoding, or empty when it names none.
std::string_view declared_encoding(std::string_view declaration) {
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  // The first quote after the key opens the value and the same kind must close it:
  // encoding='UTF-8' gives UTF-8. Without a closing quote it counts as no encoding named.
  std::size_t at = declaration.find_first_of("\"'", key);
  if (at == std::string_view::npos) return {};
  const char quote = declaration[at++];
  const std::size_t end = declaration.find(quote, at);
  return end == std::string_view::npos ? std::string_view{} : declaration.substr(at, end - at);
}

bool is_utf8_name(std::string_view encoding) {
  return equals_ignoring_ascii_case(encoding, "UTF-8") ||
         equals_ignoring_ascii_case(encoding, "US-ASCII") ||
         equals_ignoring_ascii_case(encoding, "ASCII");
}

// Whether the byte may stand in an entity's name; the text is UTF-8 by now,
// and every byte of a character beyond ASCII is taken.
bool is_name_byte(char c) {
  return static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' ||
         c == '.';
}

// Why the reference at text[at] ("&") is refused, quoting no more of the text
// than its name; empty for a character reference or one of XML's own five
// entities.
std::string refused_reference(std::string_view text, std::size_t at) {
  if (text.substr(at + 1).starts_with("#")) return {};
  std::size_t end = at + 1;
  while (end < text.size() && is_name_byte(text[end])) ++end;
  const std::string_view name = text.substr(at + 1, end - at - 1);
  if (name.empty()) return "a \"&\" that begins no entity reference (write &amp; for it)";
  if (end == text.size() || text[end] != ';')
    return "an entity reference without its \";\": &" + excerpt(name);
  for (const char* known : {"amp", "lt", "gt", "quot", "apos"})
    if (name == known) return {};
  return "undefined entity &" + excerpt(name) + ";";
}

// Stops the reading at the first element deeper than the limit, before the
// parser's stack of open elements grows with it.
class DepthLimit : public XmlHandler {
 public:
  DepthLimit(XmlHandler& handler, int max_depth) : handler_(handler), max_depth_(max_depth) {}

  Status start_element(std::string_view name, std::span<const XmlAttribute> attributes) override {
    if (++depth_ > max_depth_)
      return bad_input_at(0,
                          "elements nested deeper than " + std::to_string(max_depth_) + " levels");
    return handler_.start_element(name, attributes);
  }
  Status end_element(std::string_view name) override {
    --depth_;
    return handler_.end_element(name);
  }
  Status text(std::string_view utf8) override { return handler_.text(utf8); }

 private:
  XmlHandler& handler_;
  int max_depth_;
  int depth_ = 0;
};

}  // namespace

Status read_xml(std::span<const std::uint8_t> document, XmlHandler& handler, int max_depth) {
  if (Status refused = refused_xml_input(document); !refused) return refused;
  // Both parsers take the length in 32 bits.
  if (document.size() > static_cast<std::size_t>(INT32_MAX))
    return bad_input_at(0, "the file is too large");
  DepthLimit limit(handler, max_depth);
  return parse_checked_xml(document, limit);
}

Status refused_xml_input(std::span<const std::uint8_t> document) {
  const std::size_t head = std::min<std::size_t>(document.size(), 4);
  const bool utf16_mark = head >= 2 && ((document[0] == 0xFF && document[1] == 0xFE) ||
                                        (document[0] == 0xFE && document[1] == 0xFF));
  if (utf16_mark ||
      std::find(document.begin(), document.begin() + head, 0) != document.begin() + head)
    return bad_input_at(1, "the file is UTF-16 or UTF-32, not UTF-8: save it as UTF-8");

  const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
  auto line_at = [&](std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
  };
  PrologCursor cursor(document);
  if (cursor.starts("\xEF\xBB\xBF")) cursor.advance(3);
  if (cursor.starts("<?xml")) {
    const std::string_view declaration = cursor.rest().substr(0, cursor.rest().find("?>"));
    const std::string_view encoding = declared_encoding(declaration);
    if (!encoding.empty() && !is_utf8_name(encoding))
      return bad_input_at(cursor.line(), "encoding \"" + excerpt(encoding) +
                                             "\" is not supported: save the file as UTF-8");
  }
  if (const std::size_t valid = valid_utf8_length(text); valid != text.size())
    return bad_input_at(line_at(valid),
                        "the file is not UTF-8 (a byte that is no UTF-8): save it as UTF-8");

  // The prolog: declarations, comments and processing instructions, and at
  // most one document type, which must not have declarations of its own.
  if (cursor.starts("<?xml")) cursor.skip_past("?>");
  for (bool in_prolog = true; in_prolog;) {
    cursor.skip_space();
    if (cursor.starts("<!--")) {
      cursor.skip_past("-->");
    } else if (cursor.starts("<?")) {
      cursor.skip_past("?>");
    } else if (cursor.starts("<!DOCTYPE")) {
      char quote = '\0';
      for (; !cursor.at_end(); cursor.advance(1)) {
        const char c = cursor.peek();
        if (quote != '\0') {
          if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          return bad_input_at(
              cursor.line(),
              "a document type with declarations of its own (entities) is not allowed");
        } else if (c == '>') {
          cursor.advance(1);
          break;
        }
      }
    } else {
      in_prolog = false;
    }
  }
  if (cursor.at_end()) return bad_input_at(cursor.line(), "no element found");

  // Past the prolog every entity is one that nobody declared, unless it is
  // one of XML's own: both parsers would have to be trusted to refuse it.
  const std::size_t body = text.size() - cursor.rest().size();
  for (std::size_t at = body; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '<') {
      const std::string_view rest = text.substr(at);
      const char* end = rest.starts_with("<!--")        ? "-->"
                        : rest.starts_with("<![CDATA[") ? "]]>"
                        : rest.starts_with("<?")        ? "?>"
                                                        : nullptr;
      if (end == nullptr) continue;
      const std::size_t found = text.find(end, at);
      if (found == std::string_view::npos) break;  // the parser names what is unclosed
      at = found;
    } else if (c == '&') {
      if (std::string refused = refused_reference(text, at); !refused.empty())
        return bad_input_at(line_at(at), std::move(refused));
    }
  }
  return {};
}

}  // namespace quorbel
