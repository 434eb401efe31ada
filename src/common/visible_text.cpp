/*
 * Turns control characters into printable escapes, one UTF-16 unit at a time. A single test
 * decides which units need an escape, and the text form, the line form and the UTF-8 check share
 * it, so they agree on what a control is. The UTF-8 check rebuilds the units from decoded code
 * points without making a UTF-16 string.
 */
#include "common/visible_text.h"

#include <algorithm>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

bool is_bidi_control(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool is_shown_as_escape(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xDC80 && c <= 0xDC9F) || is_bidi_control(c);
}

// The escape that shows c; only for one shown as an escape.
std::u16string escape_of(char16_t c) {
  switch (c) {
    case u'\n':
      return u"\\n";
    case u'\t':
      return u"\\t";
    case u'\r':
      return u"\\r";
    default:
      break;
  }
  constexpr char16_t HEX[] = u"0123456789abcdef";
  if (is_bidi_control(c))
    return {u'\\', u'u', HEX[c >> 12], HEX[(c >> 8) & 0xF], HEX[(c >> 4) & 0xF], HEX[c & 0xF]};
  // Only the low byte is shown, so U+0085 and U+DC85, the escape of an invalid byte 0x85, both
  // give \x85.
  return {u'\\', u'x', HEX[(c >> 4) & 0xF], HEX[c & 0xF]};
}

// Whether a single backslash before this character would read as an escape.
bool begins_escape(char16_t next) {
  return next == u'\\' || next == u'x' || next == u'u' || next == u'n' || next == u't' ||
         next == u'r' || is_shown_as_escape(next);
}

}  // namespace

std::u16string visible_text(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (is_shown_as_escape(c)) {
      shown += escape_of(c);
      continue;
    }
    shown += c;
    // The text \x1b gains a second backslash, which keeps it apart from the escape of the control
    // U+001B. A backslash at the end has nothing after it to be confused with and stays single.
    if (c == u'\\' && i + 1 < text.size() && begins_escape(text[i + 1])) shown += u'\\';
  }
  return shown;
}

std::u16string visible_line(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), is_shown_as_escape) ? visible_text(text)
                                                                   : std::u16string(text);
}

bool shows_as_it_is(std::string_view utf8) {
  // Each character's UTF-16 units, as utf8_to_wide would give them.
  for (std::size_t i = 0; i < utf8.size();) {
    const Decoded decoded = decode_utf8(utf8, i);
    // An invalid 0xA0 would become U+DCA0, which is not escaped, yet the answer is still false.
    if (decoded.end == 0) return false;  // not UTF-8
    i = decoded.end;
    char32_t c = decoded.code_point;
    if (c < 0x10000) {
      if (is_shown_as_escape(static_cast<char16_t>(c))) return false;
      continue;
    }
    c -= 0x10000;
    if (is_shown_as_escape(static_cast<char16_t>(0xD800 + (c >> 10))) ||
        is_shown_as_escape(static_cast<char16_t>(0xDC00 + (c & 0x3FF))))
      return false;
  }
  return true;
}

}  // namespace quorbel
