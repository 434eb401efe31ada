// quorbel-cli show: a romList.lch or VRAX.FAV printed for a person or as JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quorbel {

struct FileDescription {
  std::string text;     // for standard output, UTF-8
  std::string problem;  // not empty when the file is damaged or foreign
};

struct ShowStyle {
  bool json = false;
  bool all_sections = false;  // text: also the sections without lines, one line each
};

// Recognises the file by its first bytes; label names it in the output.
FileDescription describe_launcher_file(std::span<const std::uint8_t> data, std::string_view label,
                                       ShowStyle style);

// Reads path and prints its description; the exit code. A failure goes to err
// and, with JSON, as an object to out. Whether out took every byte is the
// caller's to check.
int show_launcher_file(const std::string& path, ShowStyle style, std::FILE* out, std::FILE* err,
                       FileSystem& fs);

}  // namespace quorbel
