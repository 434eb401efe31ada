/*
 * Turns UTF-8 paths into wide strings for the Win32 file calls, and carries system text to UTF-8
 * and back. Both directions pass well-formed runs to the common converters and handle lone
 * surrogates themselves, as the bytes ED A0..BF 80..BF. win32_path decodes first, then asks the
 * system for the full path only once the text reaches the limit.
 */
#include "platform/win32/long_path.h"

#include <windows.h>

#include "common/text_encoding.h"

namespace quorbel {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

// CreateDirectoryW's limit; also leaves room for the "\*" of a listing.
constexpr std::size_t PLAIN_PATH_LIMIT = MAX_PATH - 12;

constexpr std::wstring_view EXTENDED = L"\\\\?\\";
constexpr std::wstring_view DEVICE = L"\\\\.\\";
constexpr std::wstring_view EXTENDED_UNC = L"\\\\?\\UNC\\";

std::string utf8_of_units(std::wstring_view text) {
  return wide_to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

void append_wide(std::wstring& out, std::string_view text) {
  const std::u16string wide = utf8_to_wide(text);
  out.append(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

}  // namespace

// A name may hold a lone surrogate, which UTF-8 has no form for: it goes as
// the three bytes that UTF-8 would give its code point, and comes back from
// them, so that every name of the system opens again.
std::string utf8_of(std::wstring_view text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (!IS_HIGH_SURROGATE(c) && !IS_LOW_SURROGATE(c)) continue;
    // A proper pair stays in the pending run, so the converter sees both halves together.
    if (IS_HIGH_SURROGATE(c) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
      ++i;
      continue;
    }
    out += utf8_of_units(text.substr(start, i - start));
    // 0xD800 becomes ED A0 80, and 0xDFFF becomes ED BF BF.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    start = i + 1;
  }
  return out + utf8_of_units(text.substr(start));
}

std::string utf8_of(const wchar_t* text) { return utf8_of(std::wstring_view(text)); }

std::wstring wide_of(std::string_view text) {
  std::wstring out;
  std::size_t start = 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    // Well-formed UTF-8 has no A0..BF after ED, so ordinary text cannot match. ED A0 80 gives
    // 0xD000 | 0x800 | 0, which is 0xD800.
    if (byte(i) != 0xED || byte(i + 1) < 0xA0 || byte(i + 1) > 0xBF || byte(i + 2) < 0x80 ||
        byte(i + 2) > 0xBF)
      continue;
    append_wide(out, text.substr(start, i - start));
    out.push_back(
        static_cast<wchar_t>(0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F)));
    i += 2;
    start = i + 1;
  }
  append_wide(out, text.substr(start));
  return out;
}

std::wstring win32_path(std::string_view path) {
  std::wstring plain = wide_of(path);
  if (plain.size() < PLAIN_PATH_LIMIT || plain.starts_with(EXTENDED) || plain.starts_with(DEVICE))
    return plain;
  const DWORD needed = GetFullPathNameW(plain.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return plain;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(plain.c_str(), needed, full.data(), nullptr);
  // The first call counts the terminating null and a successful second one does not, so a length
  // of needed or more means the path outgrew the buffer in between.
  if (length == 0 || length >= needed) return plain;
  full.resize(length);
  // "//?/C:/..." passes the first prefix check and gains its backslashes only here.
  if (full.starts_with(EXTENDED) || full.starts_with(DEVICE)) return full;
  if (full.starts_with(L"\\\\")) return std::wstring(EXTENDED_UNC) + full.substr(2);
  return std::wstring(EXTENDED) + full;
}

}  // namespace quorbel
