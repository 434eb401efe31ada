#include "platform/win32/oem_names.h"

#include <windows.h>

#include "common/text_encoding.h"

namespace quorbel {

namespace {
// 8 + "." + 3, each byte of them possibly a pair in a double-byte code page.
constexpr int MAX_SHORT_NAME_BYTES = 24;
}  // namespace

std::optional<std::string> oem_bytes(std::u16string_view name) {
  if (name.empty()) return std::string();
  // Only ASCII letters are raised, before the conversion, so that no byte of
  // a double-byte character is ever taken for one.
  std::u16string raised(name);
  for (char16_t& c : raised) c = ascii_upper(c);
  const auto* wide = reinterpret_cast<const wchar_t*>(raised.data());
  char out[MAX_SHORT_NAME_BYTES];
  BOOL used_default = FALSE;
  // UTF-8 as the OEM code page has every character, and takes no flag but this.
  const bool utf8 = GetOEMCP() == CP_UTF8;
  const int length = WideCharToMultiByte(
      CP_OEMCP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, wide,
      static_cast<int>(raised.size()), out, sizeof out, nullptr, utf8 ? nullptr : &used_default);
  if (length <= 0 || used_default) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(length));
}

}  // namespace quorbel
