/*
 * Checks how a dialog buffer is split into paths and how paths are joined for display.
 */
#include "window/file_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbel {
namespace {

using namespace std::string_view_literals;

TEST(FileSelection, OneFileOrAFolderAndItsFiles) {
  struct Case {
    std::u16string_view buffer;
    std::vector<std::u16string> files;
  };
  // The sv suffix keeps the embedded NULs in the view's length; a plain pointer would end at the
  // first. The last two cases tell an empty first part from a buffer of no length.
  const Case cases[] = {
      {u"C:\\DATs\\msx.dat\0\0"sv, {u"C:\\DATs\\msx.dat"}},
      {u"C:\\DATs\0msx.dat\0My Games.xml\0\0"sv, {u"C:\\DATs\\msx.dat", u"C:\\DATs\\My Games.xml"}},
      {u"E:\\\0a.dat\0b.dat\0\0"sv, {u"E:\\a.dat", u"E:\\b.dat"}},  // a drive's root
      {u"\0\0"sv, {}},
      {u""sv, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(chosen_files(c.buffer), c.files);
}

TEST(FileSelection, PathsOnOneLine) {
  EXPECT_EQ(files_line({}), u"");
  EXPECT_EQ(files_line({u"C:\\a.dat"}), u"C:\\a.dat");
  EXPECT_EQ(files_line({u"C:\\a.dat", u"E:\\b c.xml"}), u"C:\\a.dat; E:\\b c.xml");
}

}  // namespace
}  // namespace quorbel
