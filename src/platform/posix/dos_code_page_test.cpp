// The DOS code pages of vfat and the kernel's character sets, through the C
// library's converter.
#include "platform/posix/dos_code_page.h"

#include <gtest/gtest.h>

#include <set>

namespace quorbel {
namespace {

std::string joined(const std::vector<std::string>& characters) {
  std::string bytes;
  for (const auto& c : characters) bytes += c;
  return bytes;
}

// Every byte of a single-byte page, and every character of a double-byte one
// that the test samples, reads as one character and goes back to its bytes.
TEST(DosCodePage, EveryPageOfVfatRoundTrips) {
  for (const int number : VFAT_CODE_PAGES) {
    SCOPED_TRACE(number);
    const Result<Charset> page = Charset::of_code_page(number);
    ASSERT_TRUE(page) << "the C library has no converter for code page " << number;
    std::set<std::u16string> seen;
    int single = 0;
    for (unsigned b = 0x20; b < 0x100; ++b) {
      const std::string byte(1, static_cast<char>(b));
      const std::optional<std::u16string> text = page->decode(byte);
      if (!text) continue;  // a lead byte alone, or a byte of no character
      ++single;
      ASSERT_EQ(text->size(), 1u) << b;
      // ASCII is its own byte on every card, whatever the page reads there.
      if (b < 0x7F) {
        const auto ascii = page->encode(std::u16string(1, static_cast<char16_t>(b)));
        ASSERT_TRUE(ascii) << b;
        EXPECT_EQ(joined(*ascii), byte);
      }
      EXPECT_TRUE(seen.insert(*text).second) << "two bytes read as one character: " << b;
      const auto back = page->encode(*text);
      ASSERT_TRUE(back) << b;
      EXPECT_EQ(joined(*back), byte);
    }
    // ASCII, and at least half of the upper half in a single-byte page.
    const bool double_byte = number == 932 || number == 936 || number == 949 || number == 950;
    EXPECT_GE(single - 0x60, double_byte ? 0 : 0x40) << single;
  }
}

TEST(DosCodePage, DoubleByteCharactersAreOneCharacterOfTwoBytes) {
  const struct {
    int page;
    std::string_view bytes;
    std::u16string_view text;
  } cases[] = {
      {932,
       "\x83"
       "c",
       u"\u30C4"},  // ツ: its trail byte is the ASCII 'c'
      {932,
       "\x83"
       "C",
       u"\u30A4"},                                   // イ
      {932, "\x82\xDA", u"\u307C"},                  // ぼ
      {932, "\xB1", u"\uFF71"},                      // half-width ｱ, one byte
      {936, "\xC4\xE3", u"\u4F60"},                  // 你
      {949, "\xC7\xD1", u"\uD55C"},                  // 한
      {950, "\xA4\xA4", u"\u4E2D"},                  // 中
      {866, "\x81\x8E\x89", u"\u0411\u041E\u0419"},  // БОЙ
      {737, "\x80", u"\u0391"},                      // Α
      {862, "\x80", u"\u05D0"},                      // א
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const Result<Charset> page = Charset::of_code_page(c.page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->decode(c.bytes), std::u16string(c.text));
    const auto back = page->encode(c.text);
    ASSERT_TRUE(back);
    EXPECT_EQ(joined(*back), c.bytes);
    EXPECT_EQ(back->size(), c.text.size());
  }
}

TEST(DosCodePage, WhatHasNoExactFormIsRefused) {
  const Result<Charset> cp437 = Charset::of_code_page(437), cp932 = Charset::of_code_page(932);
  ASSERT_TRUE(cp437 && cp932);
  EXPECT_FALSE(cp437->encode(u"\u0411"));                  // Б
  EXPECT_FALSE(cp437->encode(u"A\u00C3"));                 // Ã: not "A" for a look-alike
  EXPECT_FALSE(cp437->encode(std::u16string(1, 0xDC81)));  // a lone surrogate
  EXPECT_FALSE(cp932->decode("\x83"));                     // a lead byte cut short
  EXPECT_FALSE(Charset::of_code_page(1252));               // not a page of vfat
  EXPECT_FALSE(Charset::of_code_page(0));
  EXPECT_FALSE(Charset::of_kernel_name("no-such-set"));
  // A set that the C library has no converter for says which and why.
  const Status missing = Charset::of_kernel_name("no-such-set").status();
  EXPECT_EQ(missing, Status(Fault::unreadable, "NO-SUCH-SET", EINVAL));
}

TEST(DosCodePage, TheKernelsNamesOfCharacterSets) {
  const struct {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
  } cases[] = {
      {"utf8", "\xC3\x89", u"\u00C9"},
      {"iso8859-1", "\xC9", u"\u00C9"},
      {"iso8859-5", "\xB1", u"\u0411"},
      {"cp437", "\x90", u"\u00C9"},
      {"cp1251", "\xC1", u"\u0411"},
      {"koi8-r", "\xE2", u"\u0411"},
      {"ascii", "A", u"A"},
      {"euc-jp", "\xA5\xC4", u"\u30C4"},
  };
  for (const auto& c : cases) {
    const Result<Charset> set = Charset::of_kernel_name(c.name);
    ASSERT_TRUE(set) << c.name;
    EXPECT_EQ(set->decode(c.bytes), std::u16string(c.text)) << c.name;
  }
  EXPECT_FALSE(Charset::of_kernel_name("ascii")->decode("\xC9"));
}

}  // namespace
}  // namespace quorbel
