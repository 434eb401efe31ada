/*
 * Checks the code page tables in both directions, then the short-name conversion built on top of
 * them. The round trip covers all 256 bytes of both pages but would also pass with a consistently
 * wrong table, so a second test pins single bytes to known characters.
 */
#include "common/dos_code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quorbel {
namespace {

constexpr DosCodePage PAGES[] = {DosCodePage::cp437, DosCodePage::cp850};

TEST(DosCodePage, EveryByteStandsForOneCharacterAndBack) {
  for (const DosCodePage page : PAGES) {
    // Two bytes sharing a character could not both be found again from it, so a repeat is reported
    // here as well as by the reverse lookup.
    std::set<char16_t> seen;
    // The counter is wider than a byte; a uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (unsigned b = 0; b < 256; ++b) {
      SCOPED_TRACE(testing::Message() << "page " << static_cast<int>(page) << " byte 0x" << std::hex << b);
      const char16_t c = dos_to_char16(page, static_cast<std::uint8_t>(b));
      EXPECT_TRUE(seen.insert(c).second);
      EXPECT_EQ(char16_to_dos(page, c), std::optional<std::uint8_t>(b));
    }
  }
}

TEST(DosCodePage, BytesWhereThePagesDiffer) {
  const struct {
    std::uint8_t b;
    char16_t cp437, cp850;
  } cases[] = {
      {0x41, u'A', u'A'},           {0x90, u'\u00C9', u'\u00C9'},  // É in both
      {0x9B, u'\u00A2', u'\u00F8'}, {0x9D, u'\u00A5', u'\u00D8'},
      {0xC7, u'\u255F', u'\u00C3'}, {0xD5, u'\u2552', u'\u0131'},
      {0xE1, u'\u00DF', u'\u00DF'}, {0xFF, u'\u00A0', u'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_to_char16(DosCodePage::cp437, c.b), c.cp437) << int(c.b);
    EXPECT_EQ(dos_to_char16(DosCodePage::cp850, c.b), c.cp850) << int(c.b);
  }
  // U+00C3 has a byte in page 850 only (0xC7 above), so 437 must give nothing rather than a
  // similar letter.
  EXPECT_EQ(char16_to_dos(DosCodePage::cp437, u'\u00C3'), std::nullopt);
  EXPECT_EQ(char16_to_dos(DosCodePage::cp850, u'\u20AC'), std::nullopt);
}

TEST(DosCodePage, KnownPagesByNumber) {
  EXPECT_EQ(dos_code_page(437), DosCodePage::cp437);
  EXPECT_EQ(dos_code_page(850), DosCodePage::cp850);
  EXPECT_EQ(dos_code_page(852), std::nullopt);
  EXPECT_EQ(dos_code_page(0), std::nullopt);
}

TEST(DosCodePage, ShortNameBytesAreTheStoredCapitals) {
  const std::optional<DosCodePage> cp437 = DosCodePage::cp437, cp850 = DosCodePage::cp850, none;
  // "\x9A" is a separate literal because a hex escape takes in all hex digits that follow, and the
  // B and E of "BER" are such digits. The lone surrogate 0xDC90 ends in 0x90, the byte of a
  // capital E acute, so a conversion that merely dropped the high byte would be caught.
  const struct {
    const char* what;
    std::u16string_view text;
    std::optional<DosCodePage> page;
    std::optional<std::string> bytes;
  } cases[] = {
      {"capital E acute", u"CAF\u00C9.ROM", cp437, "CAF\x90.ROM"},
      {"shown in small letters", u"caf\u00E9.rom", cp437, "CAF\x90.ROM"},
      {"u umlaut in 850", u"\u00FCber", cp850, "\x9A" "BER"},
      {"capital missing in 437: a circumflex stays", u"\u00E2.ROM", cp437, "\x83.ROM"},
      {"capital present in 850", u"\u00E2.ROM", cp850, "\xB6.ROM"},
      {"A tilde only in 850", u"S\u00C3O", cp850, "S\xC7O"},
      {"A tilde not in 437", u"S\u00C3O", cp437, std::nullopt},
      {"Greek sigma in 437", u"\u03C3", cp437, "\xE4"},
      {"ASCII without a known page", u"game~1.rom", none, "GAME~1.ROM"},
      {"accent without a known page", u"CAF\u00C9", none, std::nullopt},
      {"CJK", u"\u65E5.ROM", cp437, std::nullopt},
      {"lone surrogate", std::u16string_view(u"\xDC90", 1), cp437, std::nullopt},
      {"empty", u"", cp437, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(short_name_bytes(c.text, c.page), c.bytes) << c.what;
}

}  // namespace
}  // namespace quorbel
