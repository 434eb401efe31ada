/*
 * Appends records through reserve_one_more, so the table's storage grows in steps from 256.
 */
#include "formats/rom_table.h"

#include "common/alloc.h"

namespace quorbel {

int push_rom_entry(RomTable& table, const RomEntry& entry) {
  reserve_one_more(table.entries, 256);
  table.entries.push_back(entry);
  return static_cast<int>(table.count() - 1);
}

}  // namespace quorbel
