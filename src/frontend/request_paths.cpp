/*
 * Converts both paths first, since the fields are measured in UTF-8 bytes, then copies both or
 * neither.
 */
#include "frontend/request_paths.h"

#include <cstring>
#include <string>

#include "common/text_encoding.h"

namespace quorbel {

bool set_request_paths(BuildRequest& request, std::u16string_view program_dir,
                       std::u16string_view subpath) {
  const std::string folder = wide_to_utf8(program_dir);
  const std::string sub = wide_to_utf8(subpath);
  // An equal size fails too, because size() leaves out the terminator that the copies include.
  if (folder.size() >= sizeof request.program_dir || sub.size() >= sizeof request.scan_subpath) {
    return false;
  }
  std::memcpy(request.program_dir, folder.c_str(), folder.size() + 1);
  std::memcpy(request.scan_subpath, sub.c_str(), sub.size() + 1);
  return true;
}

}  // namespace quorbel
