/*
 * Turns names, paths and messages into UTF-8 that a terminal can show, and writes them to a
 * stream. Text for a person goes through visible_utf8, which add_line calls and write_error
 * reaches through add_line; write_text escapes nothing and passes its bytes on as they are.
 */
#include "cli/console_text.h"

#include <algorithm>

#include "common/text_encoding.h"
#include "common/visible_text.h"
#include "frontend/messages.h"

namespace quorbel {

std::string cp1252_to_visible_utf8(std::string_view bytes) {
  return wide_to_utf8(visible_text(cp1252_to_wide(bytes)));
}

std::string visible_utf8(std::string_view text) {
  // Text that needs no escape is copied, without the trip through wide characters.
  if (shows_as_it_is(text)) return std::string(text);
  return wide_to_utf8(visible_line(utf8_to_wide(text)));
}

void add_line(std::string& text, std::string_view line) {
  text += visible_utf8(line);
  text += '\n';
}

std::size_t columns_of(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: C3 89 is one column.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string counted(long long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string real_run_line(const UiStrings& strings, int exit_code, const std::string& error) {
  return message_text(strings, MESSAGE_REAL_RUN_STOP, {std::to_string(exit_code), error});
}

void write_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void write_error(std::FILE* stream, std::string_view message) {
  std::string text;
  add_line(text, std::string(PROGRAM_NAME) + ": " + std::string(message));
  write_text(stream, text);
  std::fflush(stream);
}

}  // namespace quorbel
