// Text as a person at a terminal or in a log box sees it: every control
// character shown as an escape, so that a name cannot forge a line, move the
// cursor or clear the screen.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

// The text with every control character (U+0000 to U+001F, U+007F, and U+0080
// to U+009F, which the five bytes that Windows-1252 leaves unassigned become)
// shown as an escape: \n, \t, \r, else \x and two lower-case hex digits. A
// backslash is doubled only where it would read as the start of an escape
// (before \, x, n, t, r or an escaped character), so that the 8.3 path
// ROMS\GAME.ROM shows as it is and no two texts are shown alike.
std::u16string visible_text(std::u16string_view text);

// A line of a log: as it is when it holds no control character, so that the
// paths of Windows keep their single backslashes; else visible_text(text).
std::u16string visible_line(std::u16string_view text);

}  // namespace quorbel
