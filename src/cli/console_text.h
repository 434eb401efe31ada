// Text for the console, in UTF-8: the launcher's files hold Windows-1252.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "frontend/ui_strings.h"

namespace quorbel {

inline constexpr char PROGRAM_NAME[] = "quorbel-cli";

// Windows-1252 bytes in UTF-8 for a person at a terminal, every control shown
// as an escape (visible_text).
std::string cp1252_to_visible_utf8(std::string_view bytes);
// A UTF-8 line of a log or a message that names a file, for a terminal
// (visible_line).
std::string visible_utf8(std::string_view text);
// Adds a line of text for a person to read, every control shown as an escape
// (visible_utf8), and its newline: a name inside it can neither end it nor
// forge another.
void add_line(std::string& text, std::string_view line);

// The columns that a UTF-8 text takes on a terminal: one per character, as
// every character of Windows-1252 and of the program's own texts is narrow.
std::size_t columns_of(std::string_view text);

// "1 line", "2 lines": count and the word that fits it.
std::string counted(long long count, std::string_view one, std::string_view many);

// The closing line of a preview that the same command for real would end
// with exit_code and error, without its newline.
std::string real_run_line(const UiStrings& strings, int exit_code, const std::string& error);

// The bytes as they are, with nothing added.
void write_text(std::FILE* stream, std::string_view text);
// "quorbel-cli: " + message (every control shown as an escape) + newline.
void write_error(std::FILE* stream, std::string_view message);

}  // namespace quorbel
