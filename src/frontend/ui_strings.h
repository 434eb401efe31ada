// The interface texts, one table in French and one in English.
#pragma once

#include <cstdint>
#include <string>

namespace quorbel {

enum UiText : int {
  TEXT_TITLE = 0,
  TEXT_FOLDER_LABEL = 1,
  TEXT_BROWSE = 2,
  TEXT_OPT_SUBFOLDERS = 3,
  TEXT_OPT_SIGNATURE = 4,
  TEXT_OPT_SHORT_INITIAL = 5,
  TEXT_OPT_UPDATE_LIST = 6,
  TEXT_OPT_UPDATE_FAVOURITES = 7,
  TEXT_OPT_PREVIEW = 8,
  TEXT_GENERATE = 9,
  TEXT_READY = 10,
  TEXT_SCANNING = 11,
  TEXT_OUTSIDE_PROGRAM_DIR = 12,
  TEXT_FOLDER_NOT_FOUND = 13,
  TEXT_SUMMARY = 14,  // six %ls: the counted texts from COUNTED_ROMS_FOUND on
  TEXT_PREVIEW_DONE = 15,
  TEXT_LIST_WRITTEN = 16,
  TEXT_FAVOURITES = 17,  // two %ls: COUNTED_FAV_KEPT, COUNTED_FAV_REMOVED
  TEXT_ERROR = 18,
  TEXT_BROWSE_TITLE = 19,
  UI_TEXT_COUNT = 20,
};

struct Messages;  // frontend/messages.h

struct UiStrings {
  const char16_t* text[UI_TEXT_COUNT];
  const Messages* messages;  // every other word, in the same language
  const char16_t* operator[](UiText i) const { return text[i]; }
};

extern const UiStrings UI_STRINGS_ENGLISH;
extern const UiStrings UI_STRINGS_FRENCH;

// French for every UI language whose primary language is French (low byte
// 0x0C), English for every other.
const UiStrings& strings_for_language(std::uint16_t language_id);

// Texts of the window program beyond the 20 entries, for failures that the
// tables have no entry for and the controls added since; in the language of
// the given table. A control's text marks its access key with "&", one key
// per control of the main window.
enum ExtraText : int {
  EXTRA_PATH_TOO_LONG = 0,   // the chosen folder does not fit the path buffers or the request
  EXTRA_NO_PROGRAM_DIR = 1,  // the executable's path cannot be read whole
  EXTRA_NO_WINDOW_CLASS = 2,
  EXTRA_NO_WINDOW = 3,
  EXTRA_CONFIRM_EMPTYING = 4,        // one %d: the run would remove every line of the old list
  EXTRA_OLD_LIST_KEPT = 5,           // the answer was No
  EXTRA_FAVOURITES_NOT_WRITTEN = 6,  // closing line, followed by the failure
  EXTRA_OPT_TIDY_NAMES = 7,          // the check box for tidy names of new images
  EXTRA_UNCHECKED_LINES = 8,      // one %d: old lines kept as they were, their ROMs not looked at
  EXTRA_UNKNOWN_ARGUMENT = 9,     // one %ls: the argument; then what is accepted
  EXTRA_CONFIRM_UNREADABLE = 10,  // two %ls: the file whose names cannot be read, and why
  EXTRA_CARD_BUSY = 11,           // another run is writing the card
  // Two %d: the lines the run would remove, and the images that the file
  // system left without an 8.3 name.
  EXTRA_CONFIRM_REMOVING_UNNAMED = 12,
  // The row of DAT files for the runs, and the label of the log box.
  EXTRA_DAT_FILES_LABEL = 13,
  EXTRA_REMEMBER_DAT_FILES = 14,  // the check box: kept beside the program for its next starts
  EXTRA_DAT_BROWSE = 15,
  EXTRA_DAT_CLEAR = 16,
  EXTRA_LOG_LABEL = 17,
  EXTRA_DAT_DIALOG_TITLE = 18,
  EXTRA_DAT_FILTER = 19,           // the file dialog's name for *.dat and *.xml
  EXTRA_ALL_FILES_FILTER = 20,     // and for *.*
  EXTRA_DAT_CHOICE_TOO_LONG = 21,  // the file dialog's choice does not fit its buffer
  EXTRA_DAT_NEEDS_FILE = 22,       // "/dat" without a file after it
  // Two %ls: the file that keeps the DAT files beside the program, and why.
  EXTRA_REMEMBERED_UNREADABLE = 23,
  EXTRA_REMEMBERED_NOT_WRITTEN = 24,
  EXTRA_REMEMBERED_NOT_REMOVED = 25,  // one %ls: that file
  EXTRA_TEXT_COUNT = 26,
};
const char16_t* extra_text(const UiStrings& strings, ExtraText which);

// The counts of the closing lines, each with the words that agree with it.
enum CountedText : int {
  COUNTED_ROMS_FOUND = 0,
  COUNTED_LIST_ENTRIES = 1,
  COUNTED_NEW = 2,
  COUNTED_REMOVED = 3,
  COUNTED_KEPT = 4,
  COUNTED_REJECTED = 5,
  COUNTED_FAV_KEPT = 6,
  COUNTED_FAV_REMOVED = 7,
  COUNTED_DAT_NAMED = 8,  // images named after the games of DAT files
  COUNTED_FOLLOWED = 9,   // lines that followed their images to other 8.3 paths
  COUNTED_TEXT_COUNT = 10,
};
// Whether a count takes the singular in the language of strings: French
// takes it for 0 too.
bool takes_singular(const UiStrings& strings, long long count);

// The count and its words in the language of the given table: "1 ROM
// found", "2 ROMs found"; French takes the singular for 0 too ("0 ROM
// trouvée").
std::u16string counted_text(const UiStrings& strings, CountedText which, int count);

}  // namespace quorbel
