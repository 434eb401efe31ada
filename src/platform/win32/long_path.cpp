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

}  // namespace

std::string utf8_of(std::wstring_view text) {
  return wide_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string utf8_of(const wchar_t* text) { return utf8_of(std::wstring_view(text)); }

std::wstring wide_of(std::string_view text) {
  const std::u16string wide = utf8_to_wide(text);
  return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

std::wstring win32_path(std::string_view path) {
  std::wstring plain = wide_of(path);
  if (plain.size() < PLAIN_PATH_LIMIT || plain.starts_with(EXTENDED) || plain.starts_with(DEVICE))
    return plain;
  const DWORD needed = GetFullPathNameW(plain.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return plain;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(plain.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return plain;
  full.resize(length);
  if (full.starts_with(EXTENDED) || full.starts_with(DEVICE)) return full;
  if (full.starts_with(L"\\\\")) return std::wstring(EXTENDED_UNC) + full.substr(2);
  return std::wstring(EXTENDED) + full;
}

}  // namespace quorbel
