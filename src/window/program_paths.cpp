/*
 * Splits and joins path text; a joined path too long for a buffer yields nothing.
 */
#include "window/program_paths.h"

#include "platform/path.h"

namespace quorbel {

// The result views the caller's text, which must outlive it.
std::u16string_view program_dir_of(std::u16string_view module_path) {
  const std::size_t cut = module_path.rfind(u'\\');
  return cut == std::u16string_view::npos ? module_path : module_path.substr(0, cut);
}

std::optional<std::u16string> path_in_folder(std::u16string_view folder, std::u16string_view name) {
  std::u16string path = join_path_w(folder, name);
  if (path.size() >= UI_PATH_UNITS) return std::nullopt;
  return path;
}

}  // namespace quorbel
