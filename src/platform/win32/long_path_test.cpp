/*
 * Exercises the path and text conversions through the real system calls, with no fake in between.
 * The path tests compare exact results on both sides of the length limit. The text test sends each
 * sample to UTF-8 and back, and collects the encodings to show that no two samples share one.
 */
#include "platform/win32/long_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quorbel {
namespace {

std::string repeated(std::string_view part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

std::wstring wide(std::string_view text) {
  return std::wstring(text.begin(), text.end());
}  // ASCII

TEST(Win32Path, ShortPathsStayAsTheyAre) {
  EXPECT_EQ(win32_path("C:/card/ROMS/../x.rom"), L"C:/card/ROMS/../x.rom");
  EXPECT_EQ(win32_path("relative\\name"), L"relative\\name");
}

TEST(Win32Path, LongPathsTakeTheExtendedFormFromTheFullPath) {
  const std::string folder = repeated("/abcdefghijklmnopqrstuvwxyz", 12);  // 324 characters
  const std::wstring folder_back = wide(repeated("\\abcdefghijklmnopqrstuvwxyz", 12));

  // The "." and "skip/.." parts must be gone, because the system no longer resolves them behind
  // the extended prefix.
  EXPECT_EQ(win32_path("C:" + folder + "/./skip/../x.rom"),
            L"\\\\?\\C:" + folder_back + L"\\x.rom");
  EXPECT_EQ(win32_path("//server/share" + folder), L"\\\\?\\UNC\\server\\share" + folder_back);
  EXPECT_EQ(win32_path("\\\\server\\share" + folder), L"\\\\?\\UNC\\server\\share" + folder_back);

  // Already extended, so even its forward slashes stay.
  const std::string extended = "\\\\?\\C:" + folder;
  EXPECT_EQ(win32_path(extended), wide(extended));

  // A relative path is taken from the current folder.
  const std::string relative = repeated("abcdefghijklmnopqrstuvwxyz\\", 12) + "x";
  // Expects an ASCII current directory on a drive letter, below the root: a root's path already
  // ends in a backslash.
  EXPECT_EQ(win32_path(relative), L"\\\\?\\" + wide(current_directory()) + L"\\" + wide(relative));
}

// Every name the system gives comes back unchanged, a lone surrogate too, and
// two names never come back as one.
TEST(SystemText, EveryWideTextComesBackFromItsUtf8) {
  const std::wstring texts[] = {L"game.rom",
                                L"Caf\u00e9 \U0001F600.rom",
                                std::wstring(L"a") + wchar_t(0xD800) + L"b",
                                std::wstring(1, wchar_t(0xDFFF)),
                                std::wstring(1, wchar_t(0xDBFF)) + wchar_t(0xD800),
                                std::wstring(1, wchar_t(0xDCC3)) + wchar_t(0xDCA9),
                                L"\u00c3\u00a9",
                                L"\u00e9",
                                L""};
  std::vector<std::string> seen;
  for (const std::wstring& text : texts) {
    const std::string utf8 = utf8_of(text);
    EXPECT_EQ(wide_of(utf8), text);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), utf8), 0);
    seen.push_back(utf8);
  }
  // A round trip alone would also pass with a private encoding; this pins ordinary text to
  // standard UTF-8.
  EXPECT_EQ(utf8_of(L"Caf\u00e9"), "Caf\xC3\xA9");
}

}  // namespace
}  // namespace quorbel
