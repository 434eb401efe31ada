#include "platform/win32/oem_names.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace quorbel {
namespace {

// É is byte 0x90 in both OEM code pages of Western Windows (437 and 850).
TEST(OemNames, AnAlternateNameBecomesTheBytesOnTheVolume) {
  ASSERT_TRUE(GetOEMCP() == 437 || GetOEMCP() == 850) << GetOEMCP();
  const struct {
    const char* what;
    std::u16string_view name;
    std::optional<std::string> bytes;
  } cases[] = {
      {"ASCII", u"MYGAME~1.ROM", "MYGAME~1.ROM"},
      {"small letters raised", u"mygame~1.rom", "MYGAME~1.ROM"},
      {"e acute stays as it is", u"CAF\u00E9.ROM", "CAF\x82.ROM"},
      {"E acute", u"CAF\u00C9.ROM", "CAF\x90.ROM"},
      {"none", u"", ""},
      // Not "A": a close character would name another file.
      {"A with macron", u"\u0100~1.ROM", std::nullopt},
      {"CJK", u"\u65E5~1.ROM", std::nullopt},
      {"too long for 8.3", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(oem_bytes(c.name), c.bytes) << c.what;
}

}  // namespace
}  // namespace quorbel
