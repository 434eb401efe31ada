// A line of the list: which entry, in which of the 27 sections.
#pragma once

namespace quorbel {

inline constexpr int SECTION_COUNT = 27;
// Letter of section s: 0 is "#", 1 to 26 are "A" to "Z".
inline constexpr char SECTION_LETTERS[] = "#ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// One line of the list: an entry of the RomTable placed in one section.
struct ListItem {
  int section = 0;
  int entry_index = 0;
};

}  // namespace quorbel
