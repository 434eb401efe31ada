/*
 * Checks that set_request_paths stores a folder and a subpath in the request as UTF-8, or refuses
 * the pair and leaves both fields alone. Lengths are given in UTF-16 units but the limits count
 * bytes.
 */
#include "frontend/request_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorbel {
namespace {

TEST(RequestPaths, WritesBothPathsAsUtf8) {
  BuildRequest request;
  ASSERT_TRUE(set_request_paths(request, u"C:\\Tools\\Caf\u00e9", u"ROMS\\Jeux"));
  EXPECT_STREQ(request.program_dir, "C:\\Tools\\Caf\xc3\xa9");
  EXPECT_STREQ(request.scan_subpath, "ROMS\\Jeux");
}

TEST(RequestPaths, LongestPathsThatFitTheirFields) {
  struct Case {
    std::size_t folder_units;
    std::size_t subpath_units;
    char16_t letter;  // 'a' takes one byte in UTF-8, U+00E9 two
    bool fits;
  };
  // The limits are 1023 and 511 bytes. In two-byte letters, 511 take 1022 bytes and fit, 512 take
  // 1024 and do not; 255 take 510 and fit, 256 take 512 and do not.
  const Case cases[] = {
      {1023, 511, u'a', true},     {1024, 0, u'a', false},     {0, 512, u'a', false},
      {511, 255, u'\u00e9', true}, {512, 0, u'\u00e9', false}, {0, 256, u'\u00e9', false},
  };
  for (const Case& c : cases) {
    BuildRequest request;
    // Three letters and the closing zero, so that a refused call can be seen to have left the
    // field untouched.
    std::memcpy(request.program_dir, "old", 4);
    const bool fits = set_request_paths(request, std::u16string(c.folder_units, c.letter),
                                        std::u16string(c.subpath_units, c.letter));
    EXPECT_EQ(fits, c.fits) << c.folder_units << " + " << c.subpath_units;
    if (fits) {
      const std::size_t width = c.letter == u'a' ? 1 : 2;
      EXPECT_EQ(std::strlen(request.program_dir), c.folder_units * width);
      EXPECT_EQ(std::strlen(request.scan_subpath), c.subpath_units * width);
    } else {
      // Nothing cut and nothing half written.
      EXPECT_STREQ(request.program_dir, "old");
      EXPECT_STREQ(request.scan_subpath, "");
    }
  }
}

}  // namespace
}  // namespace quorbel
