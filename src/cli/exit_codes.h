// The exit codes of quorbel-cli: one meaning each.
#pragma once

#include "common/alloc.h"
#include "build/build_request.h"
#include "platform/console.h"

namespace quorbel {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FOLDER_NOT_FOUND = 1;
inline constexpr int EXIT_BAD_FILE = 1;  // show: the file is unreadable, damaged or foreign
inline constexpr int EXIT_USAGE = 2;
static_assert(OUT_OF_MEMORY_EXIT == 3);
inline constexpr int EXIT_TOO_MANY_ENTRIES = 4;
inline constexpr int EXIT_WRITE_FAILED = 5;
// The run would have emptied the old list, or removed lines of it beside images
// that the file system left without an 8.3 name.
inline constexpr int EXIT_OLD_LIST_KEPT = 6;
inline constexpr int EXIT_OUTPUT_FAILED = 7;  // standard output could not be written
inline constexpr int EXIT_LIST_NOT_FOUND = 1;  // names: no readable list in the root
inline constexpr int EXIT_BAD_NAMES_FILE = 8;  // names import: nothing written
inline constexpr int EXIT_CARD_BUSY = 9;  // another run is writing this card
inline constexpr int EXIT_FAVOURITES_NOT_WRITTEN = 10;  // the list was written, VRAX.FAV not
inline constexpr int EXIT_FILE_NOT_WRITTEN = 11;  // names export --output FILE
inline constexpr int EXIT_BAD_DAT = 12;  // a --dat file cannot be used: nothing written
static_assert(INTERRUPTED_EXIT == 130);

// The exit code for a result of build_rom_list.
constexpr int exit_code_for(int build_result) {
  switch (build_result) {
    case BUILD_OK: return EXIT_DONE;
    case BUILD_FOLDER_NOT_FOUND: return EXIT_FOLDER_NOT_FOUND;
    case BUILD_CANCELLED: return INTERRUPTED_EXIT;
    case BUILD_TOO_MANY_ENTRIES: return EXIT_TOO_MANY_ENTRIES;
    case BUILD_WRITE_FAILED: return EXIT_WRITE_FAILED;
    case BUILD_OLD_LIST_KEPT: return EXIT_OLD_LIST_KEPT;
    case BUILD_CARD_BUSY: return EXIT_CARD_BUSY;
    default: return EXIT_FOLDER_NOT_FOUND;  // no result of the builder
  }
}

}  // namespace quorbel
