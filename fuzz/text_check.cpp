#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "checks.h"
#include "common/excerpt.h"
#include "common/text_encoding.h"
#include "common/visible_text.h"
#include "scan/dir_listing.h"

namespace quorbel::fuzz {

namespace {

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The text with every lone surrogate (one that is not half of a pair) passed
// to f(index) and counted; pairs count as one character.
template <typename F>
std::size_t walk_characters(std::u16string_view text, F&& on_lone) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++characters) {
    if (is_high(text[i]) && i + 1 < text.size() && is_low(text[i + 1])) {
      ++i;
    } else if (is_high(text[i]) || is_low(text[i])) {
      on_lone(i);
    }
  }
  return characters;
}

std::string check_utf8_bytes(std::string_view bytes) {
  if (wide_to_utf8(utf8_to_wide(bytes)) != bytes) return "bytes -> wide -> bytes changed them";
  return {};
}

std::string check_cp1252_bytes(std::string_view bytes) {
  std::u16string wide = cp1252_to_wide(bytes);
  if (wide.size() != bytes.size()) return "cp1252_to_wide changed the length";
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (wide[i] != cp1252_to_char16(static_cast<std::uint8_t>(bytes[i])))
      return "cp1252_to_wide differs from cp1252_to_char16 at " + std::to_string(i);
  if (wide_to_cp1252(wide, '?') != bytes) return "cp1252 -> wide -> cp1252 changed the bytes";
  return {};
}

std::string check_wide(std::u16string_view wide, std::size_t capacity) {
  // Valid UTF-16 comes back unchanged; lone surrogates come back as U+FFFD,
  // except U+DC80 to U+DCFF, which stand for raw bytes and may pair up again.
  std::u16string expected(wide);
  bool raw_bytes = false;
  std::size_t characters = walk_characters(wide, [&](std::size_t i) {
    if (wide[i] >= 0xDC80 && wide[i] <= 0xDCFF)
      raw_bytes = true;
    else
      expected[i] = u'\uFFFD';
  });
  std::string utf8 = wide_to_utf8(wide);
  if (!raw_bytes && utf8_to_wide(utf8) != expected) return "wide -> UTF-8 -> wide changed the text";

  std::string cp1252 = wide_to_cp1252(wide, '?');
  if (cp1252.size() != characters)
    return "wide_to_cp1252 gave " + std::to_string(cp1252.size()) + " bytes for " +
           std::to_string(characters) + " characters";
  std::string buffer(capacity, '\xAA');
  std::size_t length = wide_to_cp1252(wide, '?', buffer.data(), capacity);
  std::size_t fits = std::min(cp1252.size(), capacity - 1);
  if (length != fits || buffer.compare(0, fits, cp1252, 0, fits) != 0 || buffer[fits] != '\0')
    return "bounded wide_to_cp1252 is not the cut of the whole conversion";
  return {};
}

// What a terminal would obey: a control, a byte 0x80 to 0x9F that is no
// UTF-8, a control of bidirectional text.
bool obeyed_by_a_terminal(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xDC80 && c <= 0xDC9F) || c == 0x061C ||
         c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string check_shown(std::u16string_view wide) {
  const std::u16string shown = visible_text(wide);
  if (std::any_of(shown.begin(), shown.end(), obeyed_by_a_terminal))
    return "visible_text left a control in the text";
  if (visible_line(shown) != shown) return "visible_line changed a text already shown";
  return {};
}

std::string check_excerpt(std::string_view bytes) {
  const std::string cut = excerpt(bytes);
  if (bytes.size() <= EXCERPT_BYTES) return cut == bytes ? "" : "excerpt changed a short text";
  constexpr std::string_view ELLIPSIS = "\u2026";
  if (!cut.ends_with(ELLIPSIS) || cut.size() > EXCERPT_BYTES + ELLIPSIS.size() ||
      cut.size() + 3 < EXCERPT_BYTES + ELLIPSIS.size() ||
      !bytes.starts_with(std::string_view(cut).substr(0, cut.size() - ELLIPSIS.size())))
    return "excerpt is not the text's first few hundred bytes and an ellipsis";
  if (valid_utf8_length(bytes) == bytes.size() && valid_utf8_length(cut) != cut.size())
    return "excerpt cut a character";
  return {};
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
}

// The long-name tests of the 8.3 rule, for an ASCII name.
bool is_valid_short_name(std::string_view name) {
  static constexpr std::string_view punctuation = "!#$%&'()-@^_`{}~";
  if (name.size() > 12) return false;
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  auto allowed = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           punctuation.find(c) != std::string_view::npos;
  };
  if (!std::all_of(base.begin(), base.end(), allowed) ||
      !std::all_of(extension.begin(), extension.end(), allowed))
    return false;
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  return dot == std::string_view::npos || !extension.empty();
}

std::string upper_ascii(std::string_view text) {
  std::string out;
  for (char c : text) out += ascii_upper(c);
  return out;
}

std::string check_short_name(std::string_view long_name, std::string_view alternate) {
  char short_name[16];
  std::memset(short_name, '\xAA', sizeof short_name);
  make_short_name(long_name, alternate, short_name);
  const void* end = std::memchr(short_name, 0, sizeof short_name);
  if (end == nullptr) return "8.3 name not terminated within 16 bytes";
  std::string name(short_name);
  // Names from a file system hold no zero; past one, only safety is checked.
  if (long_name.find('\0') != std::string_view::npos ||
      alternate.find('\0') != std::string_view::npos)
    return {};
  if (!alternate.empty()) {
    // The stored bytes exactly: the file system's listing already gave them
    // the case they have on the volume.
    if (name != alternate.substr(0, 15)) return "alternate name not taken as it is: " + name;
    return {};
  }
  if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return "8.3 name not upper case: " + name;
  if (is_ascii(long_name)) {
    std::string expected =
        is_valid_short_name(upper_ascii(long_name)) ? upper_ascii(long_name) : "";
    if (name != expected) return "derived 8.3 name '" + name + "', expected '" + expected + "'";
  } else if (!name.empty() && !is_valid_short_name(name)) {
    return "derived 8.3 name is not an 8.3 name: " + name;
  }
  return {};
}

}  // namespace

std::string check_text(std::span<const std::uint8_t> data) {
  std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (std::string broken = check_utf8_bytes(bytes); !broken.empty()) return broken;
  if (std::string broken = check_cp1252_bytes(bytes); !broken.empty()) return broken;
  if (data.empty()) return {};

  // After the first byte, the input read as UTF-16LE; the first byte chooses
  // a buffer size and where the long name ends and the alternate name begins.
  std::u16string wide;
  for (std::size_t i = 1; i + 1 < data.size(); i += 2)
    wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  if (std::string broken = check_wide(wide, 1 + data[0] % 32); !broken.empty()) return broken;
  if (std::string broken = check_shown(wide); !broken.empty()) return broken;
  if (std::string broken = check_shown(utf8_to_wide(bytes)); !broken.empty()) return broken;
  if (std::string broken = check_excerpt(bytes); !broken.empty()) return broken;
  std::size_t split = data[0] % (wide.size() + 1);
  std::u16string_view all(wide);
  return check_short_name(wide_to_utf8(all.substr(0, split)), wide_to_utf8(all.substr(split)));
}

}  // namespace quorbel::fuzz
