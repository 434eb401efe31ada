/*
 * Shortens a file's long name to the display limit, keeping its extension when that fits.
 */
#include "scan/display_name.h"

namespace quorbel {

std::string file_display_name(std::string_view long_name) {
  if (long_name.size() <= MAX_DISPLAY_NAME_BYTES) return std::string(long_name);
  const std::size_t dot = long_name.rfind('.');
  // An extension that would fill the limit alone is dropped; with ".rom", a 100-byte name keeps
  // its first 91 bytes.
  const std::string_view extension =
      dot == std::string_view::npos || long_name.size() - dot >= MAX_DISPLAY_NAME_BYTES
          ? std::string_view()
          : long_name.substr(dot);
  std::string name(long_name.substr(0, MAX_DISPLAY_NAME_BYTES - extension.size()));
  name += extension;
  return name;
}

}  // namespace quorbel
