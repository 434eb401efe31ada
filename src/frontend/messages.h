// The words of the front ends beyond the window's 20 texts: one table per
// language, which both programs take from their UiStrings.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "frontend/ui_strings.h"

namespace quorbel {

// A count's words, for one and for many.
template <typename Char>
struct CountedWords {
  const Char* one;
  const Char* many;
};

// What quorbel-cli says in words of its own (UTF-8); each "%s" takes a value,
// in the order given.
enum MessageText : int {
  MESSAGE_AND,                   // between two paths looked for
  MESSAGE_NOT_PROGRAM_DIR,       // two %s: the folder given, the program folder above it
  MESSAGE_NO_PROGRAM_DIR_HERE,   // %s: the current directory
  MESSAGE_LOOKED_FOR,            // %s: the paths looked for
  MESSAGE_OUTSIDE_PROGRAM_DIR,   // two %s: the folder, the program folder
  MESSAGE_PATH_TOO_LONG,         // three %s: the folder, the two limits in bytes
  MESSAGE_TOO_MANY_ENTRIES,      // two %s: the lines, the launcher's limit
  MESSAGE_EMPTYING_ADVICE,       // after the guard's refusal to empty the old list
  MESSAGE_FORCE_ADVICE,          // after another guard's refusal
  MESSAGE_READ_FOR_DATS,         // %s: images read whole for the DATs' names
  MESSAGE_REAL_RUN_STOP,         // two %s: the exit code, the error
  MESSAGE_NO_LIST,               // %s: the program folder
  MESSAGE_CANNOT_READ,           // %s: the file
  MESSAGE_CANNOT_WRITE,          // %s: the file
  MESSAGE_NOT_A_LIST_FILE,       // %s: the file
  MESSAGE_FOLDER_PATH_TOO_LONG,  // %s: the program folder
  MESSAGE_NOTHING_WRITTEN,       // two %s: the names file, why
  MESSAGE_ROWS_IN_ERROR,         // two %s: the names file, the rows counted
  MESSAGE_DOUBTFUL_CHANGES,      // two %s: the names file, what is doubted
  MESSAGE_STALE_ROWS,            // %s: the rows counted that no longer match
  MESSAGE_SPREADSHEET_CHANGES,   // %s: the names counted
  MESSAGE_NAMES_FILE_A_FOLDER,   // after MESSAGE_CANNOT_READ
  MESSAGE_NOT_A_PLAIN_FILE,      // after MESSAGE_CANNOT_READ
  MESSAGE_WRITTEN_TO,            // two %s: the ROMs counted, the file
  MESSAGE_NO_NAME_CHANGED,
  MESSAGE_LAID_OUT_WITH,     // the list does not show its layout: with the 8.3 initial lines
  MESSAGE_LAID_OUT_WITHOUT,  // or without them
  MESSAGE_TEXT_COUNT,
};

// The counts that quorbel-cli says, each with its words (UTF-8).
enum CountedMessage : int {
  COUNTED_ENTRIES_LOOKED_AT,
  COUNTED_ROWS,
  COUNTED_ROWS_STALE,
  COUNTED_NAMES_DOUBTED,
  COUNTED_NAMES_CHANGED,
  COUNTED_UNCHANGED,
  COUNTED_ROWS_NOT_IN_LIST,
  COUNTED_ROWS_IN_ERROR,
  COUNTED_TYPED_NAMES_KEPT,
  COUNTED_DAT_NAMES_KEPT,
  COUNTED_FILES_NOT_FOUND,
  COUNTED_ROMS_WRITTEN,
  COUNTED_MESSAGE_COUNT,
};

struct Messages {
  // French takes the singular for 0 too.
  bool zero_is_singular;
  const char16_t* const* extra;           // EXTRA_TEXT_COUNT, the window's
  const CountedWords<char16_t>* counted;  // COUNTED_TEXT_COUNT, the closing lines'
  const char16_t* const* editor;          // EDITOR_TEXT_COUNT, the names editor's
  const char* text[MESSAGE_TEXT_COUNT];
  CountedWords<char> counted_messages[COUNTED_MESSAGE_COUNT];
};

extern const Messages MESSAGES_ENGLISH;
extern const Messages MESSAGES_FRENCH;

// The window's texts beyond the 20 and the words of the closing lines' counts,
// each language's own (ui_strings.cpp).
extern const char16_t* const EXTRA_ENGLISH[EXTRA_TEXT_COUNT];
extern const char16_t* const EXTRA_FRENCH[EXTRA_TEXT_COUNT];
extern const CountedWords<char16_t> COUNTED_ENGLISH[COUNTED_TEXT_COUNT];
extern const CountedWords<char16_t> COUNTED_FRENCH[COUNTED_TEXT_COUNT];

// The message in the language of strings, each "%s" given its value in turn.
std::string message_text(const UiStrings& strings, MessageText which,
                         std::initializer_list<std::string_view> values = {});

// The count and its words in the language of strings: "1 row", "2 rows",
// "0 ligne".
std::string counted_message(const UiStrings& strings, CountedMessage which, long long count);

}  // namespace quorbel
