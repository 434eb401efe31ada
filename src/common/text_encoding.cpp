#include "common/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quorbel {

namespace {

// Bytes 0x80 to 0x9F; the rest of Windows-1252 is Latin-1. The five bytes that
// the code page leaves unassigned come back as the C1 control of the same value.
constexpr std::array<char16_t, 32> HIGH_CONTROL_BLOCK = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

int cp1252_byte_of(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (std::size_t i = 0; i < HIGH_CONTROL_BLOCK.size(); ++i)
    if (HIGH_CONTROL_BLOCK[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

namespace {

// Calls emit(byte) for each character of text.
template <typename Emit>
void for_each_cp1252_byte(std::u16string_view text, char replacement, Emit emit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character, and has no form.
    if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) ++i;
    const int byte = cp1252_byte_of(text[i]);
    if (!emit(byte < 0 ? replacement : static_cast<char>(byte))) return;
  }
}

}  // namespace

Decoded decode_utf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  if (lead < 0x80) return {i + 1, lead};
  std::size_t length = 0;
  char32_t code_point = 0;
  // The second byte's range rules out overlong forms, surrogates and values
  // above U+10FFFF.
  unsigned second_min = 0x80, second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    return {};
  }
  if (text.size() - i < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned next = byte(i + k);
    const unsigned min = k == 1 ? second_min : 0x80;
    const unsigned max = k == 1 ? second_max : 0xBF;
    if (next < min || next > max) return {};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {i + length, code_point};
}

namespace {

// The length of the text's leading run of ASCII, eight bytes at a time.
std::size_t ascii_length(std::string_view text) {
  std::size_t i = 0;
  for (std::uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Copies the text's leading run of ASCII units to out as bytes, four at a
// time; its length.
std::size_t copy_ascii(std::u16string_view text, char* out) {
  std::size_t i = 0;
  for (std::uint64_t units; i + 4 <= text.size(); i += 4) {
    std::memcpy(&units, text.data() + i, sizeof units);
    if ((units & 0xFF80FF80FF80FF80u) != 0) break;
    // The low byte of each unit, in order, whatever the machine's byte order.
    for (std::size_t k = 0; k < 4; ++k) out[i + k] = static_cast<char>(text[i + k]);
  }
  for (; i < text.size() && text[i] < 0x80; ++i) out[i] = static_cast<char>(text[i]);
  return i;
}

constexpr char16_t ESCAPE_BASE = 0xDC00;  // + a byte of 0x80 to 0xFF
bool is_escaped_byte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// Writes the UTF-8 form of code_point at `at` and moves past it.
void put_utf8(char*& at, char32_t code_point) {
  const auto put = [&at](char32_t v) { *at++ = static_cast<char>(v); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

char16_t cp1252_to_char16(std::uint8_t b) {
  return (b >= 0x80 && b <= 0x9F) ? HIGH_CONTROL_BLOCK[b - 0x80] : static_cast<char16_t>(b);
}

std::u16string cp1252_to_wide(std::string_view bytes) {
  std::u16string wide(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    wide[i] = cp1252_to_char16(static_cast<std::uint8_t>(bytes[i]));
  return wide;
}

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  cp1252_to_utf8(bytes, out);
  return out;
}

void cp1252_to_utf8(std::string_view bytes, std::string& out) {
  const std::size_t ascii = ascii_length(bytes);
  if (ascii == bytes.size()) {
    out.assign(bytes);
    return;
  }
  // Every character of the code page lies in the Basic Multilingual Plane:
  // at most 3 bytes each.
  out.resize(3 * bytes.size());
  bytes.copy(out.data(), ascii);
  char* at = out.data() + ascii;
  for (const char byte : bytes.substr(ascii))
    put_utf8(at, cp1252_to_char16(static_cast<std::uint8_t>(byte)));
  out.resize(static_cast<std::size_t>(at - out.data()));
}

std::size_t wide_to_cp1252(std::u16string_view text, char replacement, char* out,
                           std::size_t capacity) {
  std::size_t length = copy_ascii(text.substr(0, capacity - 1), out);
  text.remove_prefix(length);
  for_each_cp1252_byte(text, replacement, [&](char byte) {
    if (length + 1 >= capacity) return false;
    out[length++] = byte;
    return true;
  });
  out[length] = '\0';
  return length;
}

std::string wide_to_cp1252(std::u16string_view text, char replacement) {
  std::string bytes(text.size(), '\0');
  const std::size_t ascii = copy_ascii(text, bytes.data());
  bytes.resize(ascii);
  if (ascii == text.size()) return bytes;
  for_each_cp1252_byte(text.substr(ascii), replacement, [&](char byte) {
    bytes.push_back(byte);
    return true;
  });
  return bytes;
}

std::u16string utf8_to_wide(std::string_view text) {
  // A byte makes at most one unit: a surrogate pair comes of four.
  std::u16string wide(text.size(), u'\0');
  char16_t* at = wide.data();
  std::size_t i = 0;
  while (i < text.size()) {
    for (const std::size_t end = i + ascii_length(text.substr(i)); i < end; ++i)
      *at++ = static_cast<unsigned char>(text[i]);
    if (i == text.size()) break;
    const Decoded decoded = decode_utf8(text, i);
    if (decoded.end == 0) {
      *at++ = static_cast<char16_t>(ESCAPE_BASE + static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (decoded.code_point < 0x10000) {
      *at++ = static_cast<char16_t>(decoded.code_point);
    } else {
      const char32_t v = decoded.code_point - 0x10000;
      *at++ = static_cast<char16_t>(0xD800 + (v >> 10));
      *at++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    }
    i = decoded.end;
  }
  wide.resize(static_cast<std::size_t>(at - wide.data()));
  return wide;
}

std::string wide_to_utf8(std::u16string_view text) {
  std::string out;
  wide_to_utf8(text, out);
  return out;
}

void wide_to_utf8(std::u16string_view text, std::string& out) {
  // Written in place, as every path to the file system passes here: a unit
  // makes at most 3 bytes, and a surrogate pair 4 for its two units.
  out.resize(3 * text.size());
  char* at = out.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      *at++ = static_cast<char>(c);
    } else if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      put_utf8(at, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (is_escaped_byte(c)) {
      *at++ = static_cast<char>(c - ESCAPE_BASE);
    } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
      put_utf8(at, 0xFFFD);
    } else {
      put_utf8(at, c);
    }
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

std::size_t valid_utf8_length(std::string_view text) {
  std::size_t i = ascii_length(text);
  while (i < text.size()) {
    const Decoded decoded = decode_utf8(text, i);
    if (decoded.end == 0) break;
    i = decoded.end;
  }
  return i;
}

namespace {

// Calls emit(byte) for each character of a UTF-8 text, as for_each_cp1252_byte
// does for its UTF-16 form: a byte that is no UTF-8 is a character of its own
// without a form, and so is one beyond the Basic Multilingual Plane.
template <typename Emit>
void for_each_cp1252_byte_of_utf8(std::string_view text, char replacement, Emit emit) {
  for (std::size_t i = 0; i < text.size();) {
    const Decoded decoded = decode_utf8(text, i);
    int byte = -1;
    if (decoded.end == 0) {
      ++i;
    } else {
      if (decoded.code_point < 0x10000)
        byte = cp1252_byte_of(static_cast<char16_t>(decoded.code_point));
      i = decoded.end;
    }
    if (!emit(byte < 0 ? replacement : static_cast<char>(byte))) return;
  }
}

}  // namespace

std::string utf8_to_cp1252(std::string_view text) {
  const std::size_t ascii = ascii_length(text);
  std::string bytes(text.substr(0, ascii));
  if (ascii == text.size()) return bytes;
  for_each_cp1252_byte_of_utf8(text.substr(ascii), '?', [&](char byte) {
    bytes.push_back(byte);
    return true;
  });
  return bytes;
}

std::size_t utf8_to_cp1252(std::string_view text, char replacement, char* out,
                           std::size_t capacity) {
  std::size_t length = std::min(ascii_length(text), capacity - 1);
  text.copy(out, length);
  for_each_cp1252_byte_of_utf8(text.substr(length), replacement, [&](char byte) {
    if (length + 1 >= capacity) return false;
    out[length++] = byte;
    return true;
  });
  out[length] = '\0';
  return length;
}

void to_upper_inplace(char* text) {
  for (; *text != '\0'; ++text) {
    *text = ascii_upper(*text);
    // The byte after one of 0x80 or above may be the second half of that
    // character: it is left as it is.
    if (static_cast<unsigned char>(*text) >= 0x80 && text[1] != '\0') ++text;
  }
}

void to_upper_inplace(std::span<char> field) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t HIGH = 0x8080808080808080u;
  std::size_t at = 0;
  for (std::uint64_t word; at + sizeof word <= field.size(); at += sizeof word) {
    std::memcpy(&word, field.data() + at, sizeof word);
    if ((word & HIGH) != 0) break;
    // With every byte below 0x80 no sum carries into the next byte: the high
    // bit of each says whether it is at least 'a', and whether beyond 'z'.
    const std::uint64_t from_a = word + (0x80 - 'a') * ONES;
    const std::uint64_t past_z = word + (0x80 - 'z' - 1) * ONES;
    word -= (from_a & ~past_z & HIGH) >> 2;
    std::memcpy(field.data() + at, &word, sizeof word);
  }
  // From a word beyond ASCII on, byte by byte; the zero lies in it or after it.
  if (at < field.size()) to_upper_inplace(field.data() + at);
}

namespace {

template <typename Text>
bool equal_after_folding(Text a, Text b) {
  if (a.size() != b.size()) return false;
  // Most texts compared are the same bytes, compared a block at a time.
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return equal_after_folding(a, b);
}

bool equals_ignoring_ascii_case(std::u16string_view a, std::u16string_view b) {
  return equal_after_folding(a, b);
}

}  // namespace quorbel
