// A display name given for a line of the list (typed in the window or read
// from a names file), checked as the launcher must hold it before it is
// taken.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

enum class NameProblem {
  none,
  not_utf8,         // the given text is not UTF-8: byte
  lacks_character,  // Windows-1252 has no form for code_point
  empty,
  blank,     // spaces only
  too_long,  // more than MAX_DISPLAY_NAME_BYTES bytes in Windows-1252: bytes
};

struct NameCheck {
  NameProblem problem = NameProblem::none;
  // The name in Windows-1252, as far as it converts: whole for every problem
  // but not_utf8 and lacks_character.
  std::string name;
  unsigned byte = 0;        // not_utf8: the first byte that is not
  char32_t code_point = 0;  // lacks_character
  std::string character;    // lacks_character: the character in UTF-8
  std::size_t bytes = 0;    // too_long
};

NameCheck check_name(std::string_view utf8);

// Whether a check leaves the name to compare with the one it replaces: one
// that converts may be the same name again, which is no change.
inline bool converts(const NameCheck& check) {
  return check.problem != NameProblem::not_utf8 && check.problem != NameProblem::lacks_character;
}

// What the names file's row says of a problem (UTF-8, English).
std::string name_problem_text(const NameCheck& check, std::string_view given,
                              std::string_view path);

}  // namespace quorbel
