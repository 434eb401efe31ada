// quorbel-cli show: a romList.lch or VRAX.FAV printed for a person or as JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace quorbel {

struct FileDescription {
  std::string text;     // for standard output, UTF-8
  std::string problem;  // not empty when the file is damaged or foreign
};

// Recognises the file by its first bytes; label names it in the output.
FileDescription describe_launcher_file(std::span<const std::uint8_t> data, std::string_view label,
                                       bool json);

// Reads path and prints its description; the exit code.
int show_launcher_file(const std::u16string& path, bool json, std::FILE* out, std::FILE* err);

}  // namespace quorbel
