#include "platform/win32/long_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"

namespace quorbel {
namespace {

std::string repeated(std::string_view part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

std::wstring wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }  // ASCII

TEST(Win32Path, ShortPathsStayAsTheyAre) {
  EXPECT_EQ(win32_path("C:/card/ROMS/../x.rom"), L"C:/card/ROMS/../x.rom");
  EXPECT_EQ(win32_path("relative\\name"), L"relative\\name");
}

TEST(Win32Path, LongPathsTakeTheExtendedFormFromTheFullPath) {
  const std::string folder = repeated("/abcdefghijklmnopqrstuvwxyz", 12);  // 324 characters
  const std::wstring folder_back = wide(repeated("\\abcdefghijklmnopqrstuvwxyz", 12));

  EXPECT_EQ(win32_path("C:" + folder + "/./skip/../x.rom"), L"\\\\?\\C:" + folder_back + L"\\x.rom");
  EXPECT_EQ(win32_path("//server/share" + folder), L"\\\\?\\UNC\\server\\share" + folder_back);
  EXPECT_EQ(win32_path("\\\\server\\share" + folder), L"\\\\?\\UNC\\server\\share" + folder_back);

  const std::string extended = "\\\\?\\C:" + folder;
  EXPECT_EQ(win32_path(extended), wide(extended));

  // A relative path is taken from the current folder.
  const std::string relative = repeated("abcdefghijklmnopqrstuvwxyz\\", 12) + "x";
  EXPECT_EQ(win32_path(relative), L"\\\\?\\" + wide(current_directory()) + L"\\" + wide(relative));
}

}  // namespace
}  // namespace quorbel
