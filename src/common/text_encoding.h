// Text conversions between UTF-16 (the "wide" strings of the core, on every
// platform), Windows-1252 and UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorbel {

// The character that Windows-1252 byte b stands for, as Windows converts with
// flags 0 (the five unassigned bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D map to the C1
// controls of the same value).
char16_t cp1252_to_char16(std::uint8_t b);
std::u16string cp1252_to_wide(std::string_view bytes);
// Windows-1252 to UTF-8, the five unassigned bytes as their C1 controls.
std::string cp1252_to_utf8(std::string_view bytes);
// The same into out, whose memory serves again.
void cp1252_to_utf8(std::string_view bytes, std::string& out);
// The byte that stands for the character c, or -1 when Windows-1252 has no
// form for it (a surrogate has none).
int cp1252_byte_of(char16_t c);

// Converts UTF-16 to Windows-1252 into out[capacity] (capacity > 0), writing at
// most capacity - 1 bytes and a NUL; a character without a Windows-1252 form
// (a surrogate pair counts as one character, so does a lone surrogate) becomes
// `replacement`. No close-character substitution. Returns the length written.
std::size_t wide_to_cp1252(std::u16string_view text, char replacement, char* out,
                           std::size_t capacity);
std::string wide_to_cp1252(std::u16string_view text, char replacement);

// UTF-8 to UTF-16. A byte that is not part of valid UTF-8 (overlong forms and
// encoded surrogates included) becomes the lone surrogate U+DC80 + byte, so
// wide_to_utf8 gives every byte string back unchanged.
std::u16string utf8_to_wide(std::string_view text);
// UTF-16 to UTF-8; the lone surrogates U+DC80 to U+DCFF become their byte
// again, any other lone surrogate becomes U+FFFD.
std::string wide_to_utf8(std::u16string_view text);
// The same into out, whose memory serves again: a caller that converts a name
// for every entry of a folder allocates once.
void wide_to_utf8(std::u16string_view text, std::string& out);

// Where the valid UTF-8 sequence at text[i] ends and what it stands for; an
// end of 0 when the byte at i does not begin one.
struct Decoded {
  std::size_t end = 0;
  char32_t code_point = 0;
};
Decoded decode_utf8(std::string_view text, std::size_t i);

// The length of the longest prefix of text that is valid UTF-8 (the whole
// text when all of it is).
std::size_t valid_utf8_length(std::string_view text);

// The Windows-1252 form of a UTF-8 text (a display name from a DAT's title):
// "?" for every character that Windows-1252 lacks and for every byte that is
// no UTF-8.
std::string utf8_to_cp1252(std::string_view text);
// The same with `replacement` into out[capacity] (capacity > 0), as
// wide_to_cp1252 of utf8_to_wide would give it, without the UTF-16 between.
std::size_t utf8_to_cp1252(std::string_view text, char replacement, char* out,
                           std::size_t capacity);

// An 8.3 name or path in capitals, as FAT keeps it: a to z raised, except a
// byte right after one of 0x80 or above, which may be the second byte of a
// double-byte character (code page 932's "\x83" "c" is one character; "\x83"
// "C" is another).
void to_upper_inplace(char* text);
// The same for a text in a field that is zero after it (and holds a zero):
// a word of ASCII is raised at once.
void to_upper_inplace(std::span<char> field);
// Only a to z and A to Z change: no byte of a double-byte character, no unit
// beyond ASCII, and "_" stays below every letter.
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char16_t ascii_upper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
inline char16_t ascii_lower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
// _stricmp semantics: bytes compared after ASCII case folding.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
// The same for UTF-16: only the units a to z and A to Z fold.
bool equals_ignoring_ascii_case(std::u16string_view a, std::u16string_view b);

}  // namespace quorbel
