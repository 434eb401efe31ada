// Text as a person at a terminal or in a log box sees it: every control
// character shown as an escape, so that a name cannot forge a line, move the
// cursor, clear the screen or turn the rest of a line around.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

// The text with every control shown as an escape: the controls U+0000 to
// U+001F, U+007F and U+0080 to U+009F (which the five bytes that Windows-1252
// leaves unassigned become); a byte of 0x80 to 0x9F that is no UTF-8 (kept by
// utf8_to_wide as U+DC80 + byte), which an 8-bit terminal takes for a C1
// control; and the controls of bidirectional text (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069). An escape is \n, \t or \r; for a
// bidi control \u and four lower-case hex digits (\u202e); else \x and two
// (a byte that is no UTF-8 as the control of its value). A backslash is
// doubled only where it would read as the start of an escape (before \, x,
// u, n, t, r or an escaped character), so that the 8.3 path ROMS\GAME.ROM
// shows as it is and no two texts of characters are shown alike.
std::u16string visible_text(std::u16string_view text);

// A line of a log: as it is when it holds no control, so that the paths of
// Windows keep their single backslashes; else visible_text(text).
std::u16string visible_line(std::u16string_view text);

// Whether visible_line leaves a UTF-8 line as it is: valid UTF-8 whose
// UTF-16 units hold no control. Such a line is shown without converting it.
bool shows_as_it_is(std::string_view utf8);

}  // namespace quorbel
