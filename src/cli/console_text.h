// Text for the console: the core speaks Windows-1252, the console UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quorbel {

inline constexpr char PROGRAM_NAME[] = "quorbel-cli";

std::string cp1252_to_utf8(std::string_view bytes);
// The same for a person at a terminal, with every control byte (below 0x20,
// 0x7F, and the five bytes that Windows-1252 leaves unassigned, which would
// be C1 controls) shown as an escape: \n, \t, \r, else \x and two lower-case
// hex digits. A backslash is doubled only where it would read as the start of
// an escape (before \, x, n, t, r or an escaped byte), so that the 8.3 path
// ROMS\GAME.ROM shows as it is.
std::string cp1252_to_visible_utf8(std::string_view bytes);

// "1 line", "2 lines": count and the word that fits it.
std::string counted(long long count, std::string_view one, std::string_view many);

// The bytes as they are, with nothing added.
void write_text(std::FILE* stream, std::string_view text);
// "quorbel-cli: " + message + newline.
void write_error(std::FILE* stream, std::string_view message);

}  // namespace quorbel
