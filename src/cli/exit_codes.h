// The exit codes of quorbel-cli: one meaning each, as the table of README,
// --help and the man page gives them.
#pragma once

#include "common/alloc.h"
#include "common/status.h"
#include "platform/console.h"

namespace quorbel {

inline constexpr int EXIT_DONE = 0;
// Not found, or not usable as what it must be: the folder to scan (also
// one without an 8.3 name), the list of the names commands (also one that
// cannot be read or is damaged), the file that show prints (also one that
// cannot be read, is damaged or is foreign).
inline constexpr int EXIT_NOT_FOUND = 1;
inline constexpr int EXIT_USAGE = 2;
static_assert(OUT_OF_MEMORY_EXIT == 3);
inline constexpr int EXIT_TOO_MANY_ENTRIES = 4;
inline constexpr int EXIT_WRITE_FAILED = 5;  // romList.lch could not be written
// Nothing written, by the guards of the old list's names: the run would have
// emptied the old list, removed lines of it beside images that the file
// system left without an 8.3 name, or lost names that cannot be read.
inline constexpr int EXIT_OLD_LIST_KEPT = 6;
inline constexpr int EXIT_OUTPUT_FAILED = 7;            // standard output could not be written
inline constexpr int EXIT_BAD_NAMES_FILE = 8;           // names import: nothing written
inline constexpr int EXIT_CARD_BUSY = 9;                // another run is writing this card
inline constexpr int EXIT_FAVOURITES_NOT_WRITTEN = 10;  // the list was written, VRAX.FAV not
inline constexpr int EXIT_FILE_NOT_WRITTEN = 11;        // names export --output FILE
inline constexpr int EXIT_BAD_DAT = 12;  // a --dat file cannot be used: nothing written
static_assert(INTERRUPTED_EXIT == 130);

// The exit code of a list run: of its request (make_build_request), its DAT
// files (bad_input) and build_rom_list. The favourites' failure is the
// caller's to tell, beside a status that is ok.
inline int run_exit_code(const Status& status) {
  switch (status.fault()) {
    case Fault::none:
      return EXIT_DONE;
    case Fault::not_found:
    case Fault::unreadable:
    case Fault::damaged:
      return EXIT_NOT_FOUND;
    case Fault::outside:
    case Fault::too_long:
      return EXIT_USAGE;
    case Fault::too_many:
      return EXIT_TOO_MANY_ENTRIES;
    case Fault::not_written:
      return EXIT_WRITE_FAILED;
    case Fault::refused:
      return EXIT_OLD_LIST_KEPT;
    case Fault::bad_input:
      return EXIT_BAD_DAT;
    case Fault::busy:
      return EXIT_CARD_BUSY;
    case Fault::cancelled:
      return INTERRUPTED_EXIT;
  }
  return EXIT_NOT_FOUND;
}

// The exit code of names import and names tidy: of read_launcher_list (no list
// to work on), of the names file (bad_input, the spreadsheet's changes
// refused) and of the guards of the list's names (refused).
inline int names_exit_code(const Status& status) {
  switch (status.fault()) {
    case Fault::none:
      return EXIT_DONE;
    case Fault::not_found:
    case Fault::unreadable:
    case Fault::damaged:
    case Fault::too_long:
      return EXIT_NOT_FOUND;
    case Fault::outside:
      return EXIT_USAGE;
    case Fault::bad_input:
      return EXIT_BAD_NAMES_FILE;
    case Fault::refused:
      return status.sub_fault() == SubFault::doubtful_changes ? EXIT_BAD_NAMES_FILE
                                                              : EXIT_OLD_LIST_KEPT;
    case Fault::too_many:
      return EXIT_TOO_MANY_ENTRIES;
    case Fault::not_written:
      return EXIT_WRITE_FAILED;
    case Fault::busy:
      return EXIT_CARD_BUSY;
    case Fault::cancelled:
      return INTERRUPTED_EXIT;
  }
  return EXIT_NOT_FOUND;
}

}  // namespace quorbel
