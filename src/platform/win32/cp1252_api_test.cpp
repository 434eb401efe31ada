// Checks the Windows-1252 conversions against Windows' own, code page 1252
// with flags 0, byte by byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/text_encoding.h"

namespace quorbel {
namespace {

wchar_t system_char_of(unsigned byte) {
  const char in = static_cast<char>(byte);
  wchar_t out = 0;
  EXPECT_EQ(MultiByteToWideChar(1252, 0, &in, 1, &out, 1), 1);
  return out;
}

// The bytes Windows gives for text, with '?' for what has no form, and whether
// it used the replacement.
std::string system_bytes_of(const std::u16string& text, bool& replaced) {
  char out[16] = {};
  BOOL used = FALSE;
  const int length =
      WideCharToMultiByte(1252, 0, reinterpret_cast<const wchar_t*>(text.data()),
                          static_cast<int>(text.size()), out, sizeof out, "?", &used);
  replaced = used != FALSE;
  return std::string(out, length > 0 ? length : 0);
}

TEST(Cp1252AgainstWindows, EveryByteConvertsAsWindowsConvertsIt) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
    const char16_t ours = cp1252_to_char16(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(static_cast<char16_t>(system_char_of(byte)), ours);

    bool replaced = true;
    const std::u16string wide(1, ours);
    EXPECT_EQ(system_bytes_of(wide, replaced), std::string(1, static_cast<char>(byte)));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(wide_to_cp1252(wide, '?'), std::string(1, static_cast<char>(byte)));
  }
}

TEST(Cp1252AgainstWindows, CharactersWithoutAnyFormAreReplacedAlike) {
  // Characters for which Windows has no close substitute either, so both sides
  // fall back to the replacement.
  for (const std::u16string& text :
       {std::u16string(u"\u4E00"), std::u16string(u"\u0416"), std::u16string(u"\u20AD")}) {
    bool replaced = false;
    EXPECT_EQ(system_bytes_of(text, replaced), "?");
    EXPECT_TRUE(replaced);
    EXPECT_EQ(wide_to_cp1252(text, '?'), "?");
  }
}

}  // namespace
}  // namespace quorbel
