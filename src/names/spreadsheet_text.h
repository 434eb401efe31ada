// What spreadsheet programs do to the text of a CSV: a field that begins like
// a formula is evaluated, one that reads as a number, a date or a truth value
// becomes one and is saved back in the program's own form. The export guards
// its names against the first; the import recognises the rest.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

// A name as the export writes it: one that begins, after any apostrophes,
// with "=", "+", "-" or "@" gets one more apostrophe in front, which
// spreadsheet programs show as part of a text and never evaluate.
std::string spreadsheet_safe_text(std::string_view name);
// The same in place.
void make_spreadsheet_safe(std::string& name);

// The name that an exported field stands for: spreadsheet_safe_text undone.
// Exactly its inverse: every name comes back as it went out.
std::string text_from_spreadsheet(std::string_view field);

// Why new_name looks like what a spreadsheet program made of old_name rather
// than a name a user typed ("a number" for "007" -> "7", "a date" for
// "1/2" -> "01/02/26", ...), or null. Both are UTF-8.
const char* spreadsheet_change(std::string_view old_name, std::string_view new_name);

}  // namespace quorbel
