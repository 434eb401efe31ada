/*
 * Finds the folder of a module path and joins file names to a folder.
 */
#include "window/program_paths.h"

#include "platform/file_system.h"

namespace quorbel {

std::u16string_view program_dir_of(std::u16string_view module_path) {
  const std::size_t cut = module_path.rfind(u'\\');
  return cut == std::u16string_view::npos ? module_path : module_path.substr(0, cut);
}

std::optional<std::u16string> path_in_folder(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  // The range is tested first because the cast keeps only the low byte: U+015C would turn into
  // 0x5C, a backslash.
  if (!path.empty() && !(path.back() < 0x80 && is_path_separator(static_cast<char>(path.back()))))
    path.push_back(static_cast<char16_t>(native_separator()));
  path.append(name);
  if (path.size() >= UI_PATH_UNITS) return std::nullopt;
  return path;
}

}  // namespace quorbel
