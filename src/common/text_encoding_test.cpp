/*
 * Checks the conversions between Windows-1252, UTF-8 and UTF-16, and the ASCII case helpers,
 * against literal tables and against one another. The characters expected for single bytes come
 * from a table kept here, apart from the code under test. Small case tables pin the borders
 * between valid and invalid input, and loops over many byte strings compare two routes to one
 * result, such as UTF-8 to Windows-1252 directly and through UTF-16. The largest loops report
 * their first four mismatches and check the total at the end.
 */
#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace quorbel {
namespace {

// The characters of bytes 0x80 to 0x9F as Windows converts them; every other
// byte stands for the code point of its own value.
constexpr std::array<char16_t, 32> EXPECTED_HIGH_CONTROL_BLOCK = {
    u'\u20AC', 0x0081,    u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0x008D,    u'\u017D', 0x008F,
    0x0090,    u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0x009D,    u'\u017E', u'\u0178',
};

// Only 0x80 to 0x9F go through the table, at byte - 0x80: 0x80 takes entry 0, U+20AC, while 0xE9
// is U+00E9 by its own value.
char16_t expected_char_of(unsigned byte) {
  return byte >= 0x80 && byte <= 0x9F ? EXPECTED_HIGH_CONTROL_BLOCK[byte - 0x80]
                                      : static_cast<char16_t>(byte);
}

TEST(Cp1252, EveryByteConvertsBothWays) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
    const char16_t wide = expected_char_of(byte);
    EXPECT_EQ(cp1252_to_char16(static_cast<std::uint8_t>(byte)), wide);
    EXPECT_EQ(cp1252_to_wide(std::string(1, static_cast<char>(byte))), std::u16string(1, wide));
    // The way back must give the same byte. For 0x81 that means U+0081 is accepted as a form of
    // its own and does not become "?".
    EXPECT_EQ(wide_to_cp1252(std::u16string(1, wide), '?'),
              std::string(1, static_cast<char>(byte)));
    // wide_to_utf8 of the expected character is the reference here, so the direct route may not
    // differ from the one through UTF-16: 0x81 gives C2 81 on both.
    EXPECT_EQ(cp1252_to_utf8(std::string(1, static_cast<char>(byte))),
              wide_to_utf8(std::u16string(1, wide)));
  }
}

TEST(Cp1252, WholeTextRoundTrips) {
  std::string all;
  // The first byte is a NUL, so the conversions below must go by the length of the text and not
  // stop at a zero.
  for (unsigned byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::u16string wide = cp1252_to_wide(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(wide_to_cp1252(wide, '?'), all);
  // One, two and three bytes of UTF-8: "A", "\xE9" (U+00E9), "\x80" (U+20AC).
  EXPECT_EQ(cp1252_to_utf8("A\xE9\x80"), "A\xC3\xA9\xE2\x82\xAC");
  // The C1 controls of the five unassigned bytes are valid two-byte UTF-8, so they return as
  // U+0081 and the like, not as the U+DC80 escapes of invalid bytes.
  EXPECT_EQ(utf8_to_wide(cp1252_to_utf8(all)), wide);
}

TEST(Cp1252, CharactersWithoutAFormBecomeTheReplacement) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // The C1 controls that Windows-1252 assigns to other characters.
      {"U+0080", u"a\u0080b", "a?b"},
      {"U+009F", std::u16string{u'\u009F'}, "?"},
      // Close characters are not substituted: A with macron is not "A".
      {"A with macron", u"\u0100", "?"},
      {"CJK", u"\u4E00x", "?x"},
      {"surrogate pair is one character", u"\U0001F600", "?"},
      {"lone high surrogate", std::u16string{u'a', char16_t(0xD800), u'b'}, "a?b"},
      {"lone low surrogate", std::u16string{char16_t(0xDC00)}, "?"},
      {"high surrogate at the end", std::u16string{u'a', char16_t(0xDBFF)}, "a?"},
      {"two high surrogates then a low",
       std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wide_to_cp1252(c.text, '?'), c.expected);
  }
  // A second replacement shows that the argument is used and "?" is not built in.
  EXPECT_EQ(wide_to_cp1252(u"\u4E00", '_'), "_");
}

TEST(Cp1252, BufferFormIsCutAndTerminated) {
  char out[5];
  // The filler makes sure that the NUL after "abcd" was written by the conversion and was not
  // there by chance.
  std::memset(out, 'X', sizeof out);
  EXPECT_EQ(wide_to_cp1252(u"abcdefg", '?', out, sizeof out), 4u);
  EXPECT_STREQ(out, "abcd");

  // The buffer still holds "abcd" from the call before. Without a NUL at out[2] the text would
  // read on as "\x80?cd".
  EXPECT_EQ(wide_to_cp1252(u"\u20AC\u4E00", '?', out, sizeof out), 2u);
  EXPECT_STREQ(out, "\x80?");

  // With a capacity of 1 the NUL takes the only place, so no character is written and the length
  // is 0.
  char one[1] = {'X'};
  EXPECT_EQ(wide_to_cp1252(u"abc", '?', one, sizeof one), 0u);
  EXPECT_EQ(one[0], '\0');

  // A surrogate pair takes one byte of the room.
  EXPECT_EQ(wide_to_cp1252(u"ab\U0001F600cd", '?', out, sizeof out), 4u);
  EXPECT_STREQ(out, "ab?c");
}

std::u16string units(std::initializer_list<char16_t> list) { return std::u16string(list); }

TEST(Utf8, DecodesValidAndEscapesInvalidBytes) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string wide;
  };
  // Valid sequences stand at the first and last code point of each length, and invalid ones just
  // beyond those borders. An invalid sequence is escaped byte by byte: E0 9F BF would encode
  // U+07FF in three bytes, so it gives U+DCE0, U+DC9F, U+DCBF. After a bad lead, decoding resumes
  // at the very next byte, which is why the "A" after E2 survives.
  const std::vector<Case> cases = {
      {"empty", "", u""},
      {"ascii with a NUL", std::string("a\0b", 3), units({u'a', 0, u'b'})},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"smallest two-byte", "\xC2\x80", units({0x0080})},
      {"largest two-byte", "\xDF\xBF", units({0x07FF})},
      {"smallest three-byte", "\xE0\xA0\x80", units({0x0800})},
      {"euro sign", "\xE2\x82\xAC", u"\u20AC"},
      {"last before the surrogates", "\xED\x9F\xBF", units({0xD7FF})},
      {"first after the surrogates", "\xEE\x80\x80", units({0xE000})},
      {"largest three-byte", "\xEF\xBF\xBF", units({0xFFFF})},
      {"smallest four-byte", "\xF0\x90\x80\x80", units({0xD800, 0xDC00})},
      {"emoji", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"largest code point", "\xF4\x8F\xBF\xBF", units({0xDBFF, 0xDFFF})},
      {"lone continuation", "a\x80z", units({u'a', 0xDC80, u'z'})},
      {"byte FF", "\xFF", units({0xDCFF})},
      {"byte F5", "\xF5\x80\x80\x80", units({0xDCF5, 0xDC80, 0xDC80, 0xDC80})},
      {"overlong NUL", "\xC0\x80", units({0xDCC0, 0xDC80})},
      {"overlong two-byte", "\xC1\xBF", units({0xDCC1, 0xDCBF})},
      {"overlong three-byte", "\xE0\x9F\xBF", units({0xDCE0, 0xDC9F, 0xDCBF})},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", units({0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF})},
      {"encoded high surrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
      {"encoded low surrogate", "\xED\xBF\xBF", units({0xDCED, 0xDCBF, 0xDCBF})},
      {"above U+10FFFF", "\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
      {"three-byte cut at the end", "a\xE2\x82", units({u'a', 0xDCE2, 0xDC82})},
      {"four-byte cut at the end", "\xF0\x9F\x98", units({0xDCF0, 0xDC9F, 0xDC98})},
      {"lead followed by ascii",
       "\xE2"
       "A\xC3\xA9",
       units({0xDCE2, u'A', 0x00E9})},
      {"Windows-1252 text", "Jeux \xE9t\xE9",
       units({u'J', u'e', u'u', u'x', u' ', 0xDCE9, u't', 0xDCE9})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8_to_wide(c.utf8), c.wide);
    // The same table read backwards: the escapes must turn into their bytes again, without being
    // taken for lone surrogates that become U+FFFD.
    EXPECT_EQ(wide_to_utf8(c.wide), c.utf8);
  }
}

TEST(Utf8, NeverReadsPastTheEndOfTheText) {
  // The bytes after each view would complete the sequence.
  const std::string euro = "\xE2\x82\xAC";
  const std::string emoji = "\xF0\x9F\x98\x80";
  // The view ends after E2 82, but AC lies right behind it in memory. A decoder that looked there
  // would return U+20AC instead of two escapes.
  EXPECT_EQ(utf8_to_wide(std::string_view(euro).substr(0, 2)), units({0xDCE2, 0xDC82}));
  EXPECT_EQ(utf8_to_wide(std::string_view(emoji).substr(0, 3)), units({0xDCF0, 0xDC9F, 0xDC98}));
  EXPECT_EQ(utf8_to_wide(std::string_view(emoji).substr(0, 1)), units({0xDCF0}));
}

TEST(Utf8, LoneSurrogatesOutsideTheEscapesBecomeReplacementCharacter) {
  struct Case {
    const char* what;
    std::u16string wide;
    std::string utf8;
  };
  // U+DC7F and U+DD00 are the neighbours of the escape range U+DC80 to U+DCFF. These cases run one
  // way only, since U+FFFD no longer tells which surrogate it replaced.
  const std::vector<Case> cases = {
      {"lone high surrogate", units({u'a', 0xD800, u'b'}),
       "a\xEF\xBF\xBD"
       "b"},
      {"high surrogate at the end", units({0xDBFF}), "\xEF\xBF\xBD"},
      {"low surrogate below the escapes", units({0xDC7F}), "\xEF\xBF\xBD"},
      {"low surrogate above the escapes", units({0xDD00}), "\xEF\xBF\xBD"},
      {"pair in the wrong order", units({0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high, then a pair", units({0xD800, 0xD800, 0xDC00}), "\xEF\xBF\xBD\xF0\x90\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wide_to_utf8(c.wide), c.utf8);
  }
}

// Every byte string comes back unchanged; a decoder that took an invalid form
// as valid would re-encode it differently and fail here.
TEST(Utf8, ByteStringsRoundTrip) {
  // Passes only when both directions agree on each byte, whether it was decoded as part of a
  // character or kept as an escape.
  const auto round_trips = [](const std::string& bytes) {
    return wide_to_utf8(utf8_to_wide(bytes)) == bytes;
  };
  // The count rises on every mismatch, but only the first four are printed, so a broken decoder
  // does not flood the log. The check after the loops still sees the total.
  int failures = 0;
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      if (!round_trips(bytes) && ++failures < 5) ADD_FAILURE() << std::hex << a << " " << b;
    }
  }
  // Longer strings: every lead byte, continuations from the boundary values.
  const unsigned edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                            0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xF0, 0xF4, 0xFF};
  // 128 leads with 17 values in each of three places make 628,864 strings. The values include both
  // sides of the second-byte limits: 0x9F and 0xA0 matter after E0 and ED, 0x8F and 0x90 after F0
  // and F4.
  for (unsigned lead = 0x80; lead < 256; ++lead) {
    for (unsigned b : edges) {
      for (unsigned c : edges) {
        for (unsigned d : edges) {
          const std::string bytes{static_cast<char>(lead), static_cast<char>(b),
                                  static_cast<char>(c), static_cast<char>(d)};
          if (!round_trips(bytes) && ++failures < 5)
            ADD_FAILURE() << std::hex << lead << " " << b << " " << c << " " << d;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Utf8, ValidTextGivesNoEscapes) {
  // Every code point of the Basic Multilingual Plane outside the surrogates,
  // and the first and last of each supplementary plane.
  std::u16string wide;
  for (char32_t cp = 1; cp < 0x10000; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) wide.push_back(static_cast<char16_t>(cp));
  for (char32_t plane = 1; plane <= 16; ++plane) {
    for (char32_t cp : {plane << 16, (plane << 16) | 0xFFFF}) {
      // Splits the code point into a surrogate pair: for U+1FFFF the remainder is 0xFFFF, whose
      // upper bits 0x3F give U+D83F and whose lower ten bits 0x3FF give U+DFFF.
      wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  // A valid sequence wrongly refused would come back as escapes, one unit for each byte, and the
  // texts would differ. The byte round trip above cannot notice that, because escapes also restore
  // the bytes.
  EXPECT_EQ(utf8_to_wide(wide_to_utf8(wide)), wide);
}

TEST(AsciiCase, UpperCasesOnlyLetters) {
  std::string all;
  // Zero is left out because the text form stops at a NUL. In ascending order each letter follows
  // an ASCII byte, so the rule for double-byte characters does not touch the letters here.
  for (unsigned byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  std::string upper = all;
  to_upper_inplace(upper.data());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const char before = all[i];
    const char expected =
        (before >= 'a' && before <= 'z') ? static_cast<char>(before - 32) : before;
    EXPECT_EQ(upper[i], expected) << "byte "
                                  << static_cast<unsigned>(static_cast<unsigned char>(before));
  }
  char empty[] = "";
  to_upper_inplace(empty);
  EXPECT_STREQ(empty, "");
}

TEST(AsciiCase, TheSecondByteOfADoubleByteCharacterIsNotRaised) {
  const struct {
    const char* text;
    const char* upper;
  } cases[] = {
      {"roms\\\x83"
       "c\x83"
       "c~1.rom",
       "ROMS\\\x83"
       "c\x83"
       "c~1.ROM"},
      {"\x82\xDA"
       "ab",
       "\x82\xDA"
       "AB"},  // a pair whose second byte is high, then ASCII
      {"caf\x90.rom", "CAF\x90.ROM"},
      {"a\x83", "A\x83"},  // a lead byte at the end
  };
  // Bytes pair up from the left. After 0x83 the c is a second byte and stays, but in "\x82\xDA"
  // "ab" the 0xDA is itself the second byte of 0x82, so the a after it is raised.
  for (const auto& c : cases) {
    std::string text = c.text;
    to_upper_inplace(text.data());
    EXPECT_EQ(text, c.upper) << c.text;
  }
}

// The field form raises words of ASCII at once: it must agree with the text
// form wherever a byte beyond ASCII falls among the words.
TEST(AsciiCase, AFieldIsRaisedAsItsText) {
  const char* const texts[] = {
      "roms\\\x83"
      "c\x83"
      "c~1.rom",
      "\x82\xDA"
      "ab",
      "caf\x90.rom",
      "a\x83",
      "az_{`@[AZ09.rom",
      ""};
  for (const char* text : texts) {
    // Shifting the text by one place at a time puts its high bytes at every position within a
    // word. The total stays below 32, so the field keeps at least one zero at its end.
    for (std::size_t before = 0; before + std::strlen(text) < 32; ++before) {
      std::string expected = std::string(before, 'q') + text;
      char field[32] = {};
      // Has to come before the next line raises expected, or the field would start out in
      // capitals. copy writes no NUL; the zeros of the field end the text.
      expected.copy(field, sizeof field);
      to_upper_inplace(expected.data());
      to_upper_inplace(std::span<char>(field));
      EXPECT_EQ(std::string(field), expected) << text << " after " << before;
      // The length shows that the zeros after the text were left alone.
      EXPECT_EQ(std::strlen(field), expected.size());
    }
  }
  char all[128] = {};
  // Fills 127 of the 128 places, so the last one remains the zero that the field form requires.
  for (unsigned byte = 1; byte < 128; ++byte) all[byte - 1] = static_cast<char>(byte);
  to_upper_inplace(std::span<char>(all));
  for (unsigned byte = 1; byte < 128; ++byte)
    EXPECT_EQ(all[byte - 1], ascii_upper(static_cast<char>(byte))) << byte;
}

// UTF-8 goes to Windows-1252 directly as through its UTF-16 form: every byte
// pair, and the edges of every lead byte, with the room cut at every length.
TEST(Utf8, ToCp1252AsThroughUtf16) {
  std::vector<std::string> texts = {"", "plain ascii text",
                                    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end"};
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b)
      texts.push_back({static_cast<char>(a), static_cast<char>(b)});
  const unsigned edges[] = {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xFF};
  // 128 leads with 12 values in each of two places give 18,432 strings. The fixed 0x80 can
  // complete a four-byte form, and the z shows whether decoding resumes at the right place.
  for (unsigned lead = 0x80; lead < 256; ++lead)
    for (unsigned b : edges)
      for (unsigned c : edges)
        texts.push_back({static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c),
                         static_cast<char>(0x80), 'z'});
  int failures = 0;
  for (const std::string& text : texts) {
    const std::u16string wide = utf8_to_wide(text);
    if (utf8_to_cp1252(text) != wide_to_cp1252(wide, '?') && ++failures < 5)
      ADD_FAILURE() << testing::PrintToString(text);
    // Capacities 1 to 8 leave room for 0 to 7 bytes, so the longest of the generated strings are
    // seen both cut and whole.
    for (std::size_t capacity = 1; capacity <= 8; ++capacity) {
      char direct[8], through[8];
      const std::size_t length = utf8_to_cp1252(text, '_', direct, capacity);
      // The lengths are compared as well, because std::string(direct) ends at the first NUL and
      // would hide a difference after a zero byte in the text.
      if ((length != wide_to_cp1252(wide, '_', through, capacity) ||
           std::string(direct) != std::string(through)) &&
          ++failures < 5)
        ADD_FAILURE() << testing::PrintToString(text) << " in " << capacity;
    }
  }
  EXPECT_EQ(failures, 0);
}

// The conversions take runs of ASCII apart from the rest: a character beyond
// it at any place in a long text, and a cut at any length.
TEST(Utf8, AsciiRunsAroundOtherCharacters) {
  // Moves the one accented character through all 25 places of a 25-character text, so it falls at
  // the start, inside and at the end of any run of ASCII taken at once.
  for (std::size_t before = 0; before <= 24; ++before) {
    SCOPED_TRACE(before);
    const std::string ascii_before(before, 'a');
    const std::string ascii_after(24 - before, 'b');
    const std::string utf8 = ascii_before + "\xC3\xA9" + ascii_after;
    const std::u16string wide =
        std::u16string(before, u'a') + u"\u00E9" + std::u16string(24 - before, u'b');
    const std::string cp1252 = ascii_before + "\xE9" + ascii_after;
    EXPECT_EQ(utf8_to_wide(utf8), wide);
    EXPECT_EQ(utf8_to_wide(utf8 + "\xFF"), wide + char16_t(0xDCFF));
    EXPECT_EQ(wide_to_utf8(wide), utf8);
    // The valid part ends before 0xFF, although the "c" behind it is valid by itself: the result
    // is a prefix length, not a count of valid bytes.
    EXPECT_EQ(valid_utf8_length(utf8 + "\xFF" + "c"), utf8.size());
    EXPECT_EQ(wide_to_cp1252(wide, '?'), cp1252);
    EXPECT_EQ(wide_to_cp1252(wide + u"\u4E00", '?'), cp1252 + "?");
    EXPECT_EQ(cp1252_to_utf8(cp1252), utf8);
    EXPECT_EQ(utf8_to_cp1252(utf8), cp1252);
    // The last capacity, 26, is the first that holds all 25 bytes and the NUL. Each smaller one
    // must be filled to capacity - 1.
    for (std::size_t capacity = 1; capacity <= cp1252.size() + 1; ++capacity) {
      char out[32];
      EXPECT_EQ(wide_to_cp1252(wide, '?', out, capacity), capacity - 1);
      EXPECT_EQ(std::string(out), cp1252.substr(0, capacity - 1));
    }
  }
  EXPECT_EQ(cp1252_to_utf8("plain"), "plain");
  EXPECT_EQ(utf8_to_wide(std::string(40, 'x')), std::u16string(40, u'x'));
}

TEST(AsciiCase, ComparesWithAsciiFolding) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // "@" is 0x40 and "`" is 0x60, so a comparison that merely ignored bit 0x20 would call them
  // equal. The pairs of unequal length must fail in both orders, not match on the shared prefix.
  const std::vector<Case> cases = {
      {"", "", true},
      {"ROMS", "roms", true},
      {"MyGame~1.Rom", "MYGAME~1.ROM", true},
      {"roms", "rom", false},
      {"rom", "roms", false},
      {"", "a", false},
      // Only letters fold: these pairs differ by the case bit alone.
      {"@", "`", false},
      {"[", "{", false},
      {"^", "~", false},
      // Accented letters of Windows-1252 do not fold.
      {"\xE9", "\xC9", false},
      {"\xE9", "\xE9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.equal)
        << '"' << c.a << "\" vs \"" << c.b << '"';
    // The same in UTF-16, Windows-1252 read as such: only A to Z fold there too.
    EXPECT_EQ(equals_ignoring_ascii_case(cp1252_to_wide(c.a), cp1252_to_wide(c.b)), c.equal)
        << '"' << c.a << "\" vs \"" << c.b << "\" in UTF-16";
  }
  // Units that differ from an ASCII letter by 0x20 in the low byte stay apart.
  EXPECT_FALSE(equals_ignoring_ascii_case(u"\u0141", u"\u0161"));
  // U+0141 has the low byte 0x41, the value of "A". Folding after a cut to eight bits would make
  // it equal to "a".
  EXPECT_FALSE(equals_ignoring_ascii_case(u"\u0141", u"a"));
}

}  // namespace
}  // namespace quorbel
