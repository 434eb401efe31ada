/*
 * Turns a UTF-8 display name into Windows-1252 bytes and stops at the first character that cannot
 * be converted; a name that converts whole is then tested for being empty, blank or too long. The
 * NameCheck it fills carries the details from which name_problem_text words a message, so the two
 * must agree on which field goes with which problem.
 */
#include "names/name_check.h"

#include "common/bounded_format.h"
#include "common/excerpt.h"
#include "common/text_encoding.h"
#include "formats/rom_table.h"

namespace quorbel {

NameCheck check_name(std::string_view utf8) {
  NameCheck check;
  const std::u16string wide = utf8_to_wide(utf8);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    // utf8_to_wide keeps a byte that is not UTF-8 as U+DC80 + byte, never as
    // half of a pair.
    if (c >= 0xDC80 && c <= 0xDCFF) {
      check.problem = NameProblem::not_utf8;
      check.byte = static_cast<unsigned>(c - 0xDC00);
      return check;
    }
    // A NUL is refused like a character without a Windows-1252 form; code_point is then 0 and
    // character stays empty.
    const int byte = c == 0 ? -1 : cp1252_byte_of(c);
    if (byte < 0) {
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size();
      check.problem = NameProblem::lacks_character;
      // Joins the two surrogates: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // return below keeps the loop from meeting the second half by itself.
      check.code_point =
          pair ? 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (wide[i + 1] - 0xDC00) : c;
      if (c != 0) check.character = wide_to_utf8(std::u16string_view(wide).substr(i, pair ? 2 : 1));
      return check;
    }
    check.name += static_cast<char>(byte);
  }
  // The order of the tests decides: 200 spaces are blank, not too_long.
  if (check.name.empty()) {
    check.problem = NameProblem::empty;
  } else if (check.name.find_first_not_of(" \t\xA0") == std::string::npos) {
    check.problem = NameProblem::blank;
  } else if (check.name.size() > MAX_DISPLAY_NAME_BYTES) {
    check.problem = NameProblem::too_long;
    check.bytes = check.name.size();
  }
  return check;
}

std::string name_problem_text(const NameCheck& check, std::string_view given,
                              std::string_view path) {
  char text[64];
  switch (check.problem) {
    case NameProblem::none:
      return {};
    case NameProblem::not_utf8:
      format_bounded(text, sizeof text, "not UTF-8 (byte 0x%02X); save the file as CSV UTF-8",
                     check.byte);
      return text;
    case NameProblem::lacks_character: {
      format_bounded(text, sizeof text, "U+%04X", static_cast<unsigned>(check.code_point));
      std::string why =
          '"' + excerpt(given) + "\" has a character that Windows-1252 lacks: " + text;
      if (!check.character.empty()) why += " (" + check.character + ")";
      return why;
    }
    case NameProblem::empty:
      return "empty name for " + std::string(path);
    case NameProblem::blank:
      return "blank name (spaces only) for " + std::string(path);
    case NameProblem::too_long:
      return "name of " + std::to_string(check.bytes) + " bytes in Windows-1252, longer than " +
             std::to_string(MAX_DISPLAY_NAME_BYTES) + ": " + excerpt(given);
  }
  return {};
}

}  // namespace quorbel
