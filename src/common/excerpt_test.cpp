/*
 * Tests where excerpt cuts a long text, with characters of two to four bytes placed across the
 * limit and with bytes that are not UTF-8.
 */
#include "common/excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel {
namespace {

// The mark comes on top of the limit, so a shortened text may be longer than EXCERPT_BYTES.
const std::string ELLIPSIS = "\u2026";

TEST(Excerpt, KeepsAShortTextAndCutsALongOneOnACharactersEnd) {
  const std::string limit(EXCERPT_BYTES, 'a');
  // One byte short of the limit: a character appended here has its first byte inside and the rest
  // outside. Each byte dropped by substr moves one more byte inside.
  const std::string head(EXCERPT_BYTES - 1, 'a');
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"short", "Metal Gear", "Metal Gear"},
      {"at the limit", limit, limit},
      {"one byte over", limit + "b", limit + ELLIPSIS},
      {"megabytes", std::string(50 << 20, 'x'), std::string(EXCERPT_BYTES, 'x') + ELLIPSIS},
      // "é" (C3 A9) across the limit goes whole or not at all.
      {"two bytes across", head + "\xC3\xA9" + "b", head + ELLIPSIS},
      {"two bytes up to it", head.substr(1) + "\xC3\xA9" + "b",
       head.substr(1) + "\xC3\xA9" + ELLIPSIS},
      {"three bytes across", head.substr(1) + "\xE2\x82\xAC" + "b", head.substr(1) + ELLIPSIS},
      {"four bytes across", head.substr(2) + "\xF0\x9F\x98\x80" + "b", head.substr(2) + ELLIPSIS},
      // Bytes that are no UTF-8 are cut where they stand.
      {"stray continuation bytes", head + "\x80\x80\x80\x80", head + "\x80" + ELLIPSIS},
      {"a lead without its end", head + "\xE2" + "bc", head + "\xE2" + ELLIPSIS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(excerpt(c.text), c.shown);
  }
}

}  // namespace
}  // namespace quorbel
