// The texts of the window's names editor, in the language of a table.
#pragma once

#include "frontend/ui_strings.h"

namespace quorbel {

enum EditorText : int {
  EDITOR_NAMES_BUTTON = 0,  // the main window's button that opens the editor
  EDITOR_TITLE,
  EDITOR_FILTER_LABEL,
  EDITOR_LINES_LABEL,
  // The column headers, in the order of NamesColumn.
  EDITOR_COLUMN_NAME,
  EDITOR_COLUMN_SECTION,
  EDITOR_COLUMN_PATH,
  EDITOR_COLUMN_LONG_NAME,
  EDITOR_COLUMN_SIZE,
  EDITOR_COLUMN_PROPOSED,
  EDITOR_TIDY,
  EDITOR_KEEP_REGION,  // the classes a tidy name keeps, in the order of KEEP_*
  EDITOR_KEEP_LANGUAGE,
  EDITOR_KEEP_VERSION,
  EDITOR_DAT,
  EDITOR_ACCEPT_SELECTED,
  EDITOR_ACCEPT_ALL,
  EDITOR_DISCARD,
  EDITOR_SAVE,
  EDITOR_CLOSE,
  EDITOR_CANCEL,    // the DAT button while the images are read
  EDITOR_COUNTS,    // three %d: lines, lines shown, names changed
  EDITOR_PROPOSED,  // one %d: names proposed
  EDITOR_NOTHING_PROPOSED,
  EDITOR_READING,  // two %d: images read, images to read
  EDITOR_CANCELLED,
  EDITOR_DAT_DIALOG_TITLE,
  EDITOR_NAME_EMPTY,
  EDITOR_NAME_BLANK,
  EDITOR_NAME_TOO_LONG,  // two %d: the name's bytes, the most a name takes
  EDITOR_NAME_LACKS,     // three %ls: the name, the code point, the character
  EDITOR_NAME_UNREADABLE,
  EDITOR_CONFIRM_CLOSE,    // one %d: the names changed and not saved
  EDITOR_NO_LIST,          // one %ls: the folder
  EDITOR_DAMAGED_LIST,     // one %ls: the list
  EDITOR_UNREADABLE_LIST,  // two %ls: the list, why
  EDITOR_NOT_OPENED,       // one %ls: why
  EDITOR_CHANGED,          // three %ls: path, old name, new name
  EDITOR_SAVED,            // one %d: names saved
  EDITOR_NOT_SAVED,        // one %ls: why
  EDITOR_TEXT_COUNT,
};

// Each language's, which its Messages point at.
extern const char16_t* const EDITOR_ENGLISH[EDITOR_TEXT_COUNT];
extern const char16_t* const EDITOR_FRENCH[EDITOR_TEXT_COUNT];

const char16_t* editor_text(const UiStrings& strings, EditorText which);

}  // namespace quorbel
