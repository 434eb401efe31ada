// The process that serves a FUSE mount on Linux, and the image it serves it
// from, told with certainty: the process holds the mount's own /dev/fuse
// connection open (the kernel says which, in the descriptor's fdinfo), and
// the image is a file that it holds open. Nothing a process says of itself
// (its arguments, its name) picks the process, and nothing is opened by a
// name from the mount table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace quorbel {

struct FuseImage {
  int server = 0;          // the process's id
  std::string descriptor;  // "/proc/PID/fd/N": opens the very file the process holds
  std::string path;        // where that file lies, as the process's descriptor shows it
};

// The image of the FUSE mount of device major:minor, owned by user `owner`:
// the file that the one process of that user or of root holding the
// mount's connection holds open and names by an argument. Otherwise why
// not, in our words (detail), or with the system's reason when a process of
// that user could not be looked into.
Result<FuseImage> fuse_image(unsigned major, unsigned minor, unsigned owner);

// Whether the image's process still holds the connection of device
// major:minor, and the image at the same descriptor.
bool still_serves(const FuseImage& image, unsigned major, unsigned minor);

// The connection that the fdinfo text of a /dev/fuse descriptor names.
std::optional<std::uint64_t> fuse_connection_in(std::string_view fdinfo);

// The one of open_files (absolute paths) that an argument after the
// program's name names, taken as it is or, when relative, as seen from some
// folder (the server may have changed its own working folder since it
// started): "card.img", "./img/card.img" and "../img/card.img" name
// "/home/me/img/card.img". Its index, or nothing when no file or more than
// one is named so.
std::optional<std::size_t> image_of_fuse_command(const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& open_files);

}  // namespace quorbel
