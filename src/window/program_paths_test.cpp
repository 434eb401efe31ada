#include "window/program_paths.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace quorbel {
namespace {

TEST(ProgramPaths, ProgramFolderIsThePathUpToItsLastBackslash) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"C:\\Tools\\Q\\quorbel.exe", u"C:\\Tools\\Q"},
      {u"C:\\quorbel.exe", u"C:"},
      {u"Z:\\tmp\\a b\\q.exe", u"Z:\\tmp\\a b"},
      {u"quorbel.exe", u"quorbel.exe"},  // no backslash: the path stays whole
      {u"C:/Tools/q.exe", u"C:/Tools/q.exe"},
      {u"", u""},
  };
  for (const auto& [module, folder] : cases) EXPECT_EQ(program_dir_of(module), folder);
}

TEST(ProgramPaths, PathInFolderFitsTheBufferOrIsRefused) {
  const std::u16string name = u"quorbel_gui.log";
  // folder + separator + name takes exactly 519 units: it fits with its terminator.
  const std::u16string fits(UI_PATH_UNITS - 2 - name.size(), u'a');
  const auto path = path_in_folder(fits, name);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, fits + static_cast<char16_t>(native_separator()) + name);
  EXPECT_EQ(path->size(), UI_PATH_UNITS - 1);

  // One unit more would cut the file name and so name another file.
  EXPECT_FALSE(path_in_folder(fits + u"a", name).has_value());
}

}  // namespace
}  // namespace quorbel
