/*
 * Joins and splits paths purely as text, without asking the file system whether anything exists
 * there.
 */
#include "platform/path.h"

#include "platform/file_system.h"

namespace quorbel {

std::string join_path(std::string_view folder, std::string_view name) {
  std::string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined.append(folder);
  if (!folder.empty() && !is_path_separator(folder.back())) joined.push_back(native_separator());
  joined.append(name);
  return joined;
}

std::size_t file_name_start(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !is_path_separator(path[start - 1])) --start;
  // For "a/b.rom" this is 2; without a separator it is 0, and after a trailing one path.size(), an
  // empty name.
  return start;
}

}  // namespace quorbel
