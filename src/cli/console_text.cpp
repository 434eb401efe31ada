#include "cli/console_text.h"

#include "common/text_encoding.h"

namespace quorbel {

std::string cp1252_to_utf8(std::string_view bytes) { return wide_to_utf8(cp1252_to_wide(bytes)); }

void write_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void write_error(std::FILE* stream, std::string_view message) {
  std::string line = PROGRAM_NAME;
  line += ": ";
  line += message;
  line += '\n';
  write_text(stream, line);
  std::fflush(stream);
}

}  // namespace quorbel
