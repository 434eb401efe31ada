// The tidy name of a file name: the extension and the tags that ROM naming
// conventions append dropped, "_" read as a space, and never two names alike
// that were not.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/path_index.h"
#include "formats/rom_table.h"
#include "scan/name_tags.h"

namespace quorbel {

// The classes that a tidy name keeps, as bits.
inline constexpr unsigned KEEP_REGION = 1;
inline constexpr unsigned KEEP_LANGUAGE = 2;
inline constexpr unsigned KEEP_VERSION = 4;

// The bits of a comma-separated list of "region", "language" and "version";
// nullopt when it names anything else (or nothing).
std::optional<unsigned> parse_keep_tags(std::string_view list);

// The tidy name of a file name (Windows-1252), alone: the groups of the
// classes in keep stay, every other tag goes. A name that would be empty is
// the file's own display name.
std::string tidy_name(std::string_view long_name, unsigned keep = 0);

// One name of a list. A line that is not tidied keeps `current`; a tidied one
// gets its tidy name, with the fewest of its dropped tags (by their classes'
// order, region first and dump flag last, then the leftmost) that tell it apart from every name of
// the list that differed from its own before, or, when none do, its current name.
struct NameToTidy {
  std::string_view current;    // Windows-1252, as the list holds it
  std::string_view long_name;  // the file's long name; used when tidy
  bool tidy = false;
};

// The names of the list after tidying, one per element, in order.
std::vector<std::string> tidy_names(std::span<const NameToTidy> names, unsigned keep);

// The run's step: the entries marked in tidy (new images, and lines whose
// names were made from their files) get their tidy name from the table's
// long names, the others keep theirs, and so do the old lines kept
// unchecked beside the table (outside the folder scanned): no tidy name
// meets one of theirs. Does nothing when the table has no long names.
void tidy_table_names(RomTable& table, const std::vector<bool>& tidy,
                      std::span<const RomEntry> unchecked, unsigned keep);

}  // namespace quorbel
