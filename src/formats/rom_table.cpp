#include "formats/rom_table.h"

namespace quorbel {

int push_rom_entry(RomTable& table, const RomEntry& entry) {
  if (table.count() == table.capacity())
    table.entries.reserve(table.capacity() == 0 ? 256 : table.capacity() * 2);
  table.entries.push_back(entry);
  return static_cast<int>(table.count() - 1);
}

}  // namespace quorbel
