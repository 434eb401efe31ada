/*
 * Compares the converted paths with exact expected strings, for paths left alone and for paths
 * that need the extended form.
 */
#include "platform/win32/long_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"

namespace quorbel {
namespace {

std::u16string repeated(std::u16string_view part, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

TEST(Win32Path, ShortPathsStayAsTheyAre) {
  // Both are far below the 248-character limit, so even ".." and "/" stay.
  EXPECT_EQ(win32_path(u"C:/card/ROMS/../x.rom"), L"C:/card/ROMS/../x.rom");
  EXPECT_EQ(win32_path(u"relative\\name"), L"relative\\name");
}

TEST(Win32Path, LongPathsTakeTheExtendedFormFromTheFullPath) {
  const std::u16string folder = repeated(u"/abcdefghijklmnopqrstuvwxyz", 12);  // 324 characters
  const std::wstring folder_back = wide(repeated(u"\\abcdefghijklmnopqrstuvwxyz", 12));

  // The full path drops "." and lets ".." cancel skip before the prefix goes on, since the system
  // would not resolve them after it.
  EXPECT_EQ(win32_path(u"C:" + folder + u"/./skip/../x.rom"), L"\\\\?\\C:" + folder_back + L"\\x.rom");
  EXPECT_EQ(win32_path(u"//server/share" + folder), L"\\\\?\\UNC\\server\\share" + folder_back);
  EXPECT_EQ(win32_path(u"\\\\server\\share" + folder), L"\\\\?\\UNC\\server\\share" + folder_back);

  // The prefix alone exempts it: its forward slashes are kept although it is over the limit.
  const std::u16string extended = u"\\\\?\\C:" + folder;
  EXPECT_EQ(win32_path(extended), wide(extended));

  // A relative path is taken from the current folder.
  const std::u16string relative = repeated(u"abcdefghijklmnopqrstuvwxyz\\", 12) + u"x";
  EXPECT_EQ(win32_path(relative), L"\\\\?\\" + wide(current_directory()) + L"\\" + wide(relative));
}

}  // namespace
}  // namespace quorbel
