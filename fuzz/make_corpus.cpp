// Writes the seed inputs of every fuzz target into OUT/<target>/, made with the
// project's own encoders: lists and favourites as a run writes them, the
// format's examples, and a few damaged ones.
//   make_corpus OUT
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "build/favourites.h"
#include "build/romlist_format.h"
#include "merge_input.h"
#include "sample_list.h"

namespace {

using namespace quorbel;
using Bytes = std::vector<std::uint8_t>;

std::filesystem::path out_root;

void write_seed(std::string_view target, std::string_view name, std::span<const std::uint8_t> bytes) {
  std::filesystem::path folder = out_root / target;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes to_bytes(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

Bytes encode(const RomTable& table, int short_initial) {
  return to_bytes(encode_rom_list(table, fuzz::sorted_items(table, short_initial)).bytes());
}

RomTable table_of(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  RomTable table;
  for (auto [path, name] : entries) {
    RomEntry e;
    path.copy(e.short_path, sizeof e.short_path - 1);
    name.copy(e.display_name, sizeof e.display_name);
    e.size_kib = static_cast<int>(name.size());
    e.scan_index = static_cast<int>(table.count());
    push_rom_entry(table, e);
  }
  return table;
}

struct OldFavourite {
  std::string_view path;
  std::uint8_t section;
};

// An old favourites file as the launcher leaves it: places that may be stale.
Bytes old_favourites(std::uint8_t current_section, std::string_view current_path,
                     std::vector<OldFavourite> entries, int count_byte = -1) {
  Bytes out(FAV_HEADER_SIZE + FAV_ENTRY_SIZE * entries.size(), 0);
  std::copy_n("VRXF", 4, out.begin());
  out[4] = 1;
  out[5] = static_cast<std::uint8_t>(count_byte < 0 ? entries.size() : count_byte);
  out[6] = current_section;
  out[7] = 3;
  out[8] = 7;
  std::copy(current_path.begin(), current_path.end(), out.begin() + 10);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto at = out.begin() + FAV_HEADER_SIZE + FAV_ENTRY_SIZE * i;
    std::copy(entries[i].path.begin(), entries[i].path.end(), at);
    at[34] = static_cast<std::uint8_t>(i);
    at[35] = entries[i].section;
    at[36] = 9;
    std::copy_n("old name", 8, at + 37);
  }
  return out;
}

Bytes rebuilt(const Bytes& old, const RomTable& table, int short_initial) {
  int kept = 0;
  int removed = 0;
  return to_bytes(
      rebuild_favourites(old.data(), old.size(), table, fuzz::sorted_items(table, short_initial), &kept, &removed)
          .bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus OUT\n");
    return 2;
  }
  out_root = argv[1];
  RomTable sample = fuzz::sample_table();
  RomTable head;
  for (std::size_t i = 0; i < 10; ++i) push_rom_entry(head, sample.entries[i]);

  // romList.lch
  Bytes empty = encode(RomTable{}, 0);
  Bytes zap = encode(table_of({{"ROMS\\ZAP.ROM", "Zap"}}), 0);
  Bytes small = encode(head, 1);
  Bytes doubled = encode(table_of({{"roms\\b.rom", "Bee"}, {"ROMS\\B.ROM", "Other"}, {"X.ROM", ""}}), 0);
  Bytes long_name = encode(table_of({{"N.ROM", std::string(DISPLAY_NAME_SIZE, 'N')}, {"M.ROM", "M"}}), 0);
  long_name.insert(long_name.begin() + ROMLIST_FIXED_SIZE + 2 * ROMLIST_LINE_SIZE, 48, 'N');
  write_seed("romlist_read", "empty.lch", empty);
  write_seed("romlist_read", "zap.lch", zap);
  write_seed("romlist_read", "small.lch", small);
  write_seed("romlist_read", "doubled_path.lch", doubled);
  write_seed("romlist_read", "name_150_bytes.lch", long_name);

  // VRAX.FAV, against the sample list
  Bytes old = old_favourites(20, "ROMS\\GAME1.ROM",
                             {{"zap.rom", 26}, {"ROMS\\KNIGHT.ROM", 11}, {"ROMS\\A\\A300.ROM", 1},
                              {"GONE.ROM", 7}, {"ROMS\\QBERT.ROM", 0}, {"ROMS\\KNIGHT.ROM", 2}});
  write_seed("favourites", "old.fav", old);
  write_seed("favourites", "rebuilt.fav", rebuilt(old, sample, 1));
  write_seed("favourites", "current_only.fav", old_favourites(5, "ROMS\\ELITE.ROM", {}));
  write_seed("favourites", "count_200.fav",
             old_favourites(0xFF, "", {{"ROMS\\1942.ROM", 0}, {"ZAP.ROM", 26}, {"X.ROM", 1}}, 200));

  // 8.3 names and text: a byte that splits, then UTF-16LE long and alternate names
  auto names = [](std::uint8_t split, std::u16string_view text) {
    Bytes out{split};
    for (char16_t c : text) {
      out.push_back(static_cast<std::uint8_t>(c & 0xFF));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
  };
  write_seed("text", "game.rom", names(8, u"game.rom"));
  write_seed("text", "alternate", names(11, u"My Game.romMYGAME~1.ROM"));
  write_seed("text", "punctuation", names(9, u"{A}~1.R_M"));
  write_seed("text", "accented", names(9, u"\u00C9lite.rom\U0001F600"));
  const std::string_view utf8 = "\xC3\x89lite \xE2\x82\xAC \xF0\x9F\x98\x80 \xC0\xAF \xED\xA0\x80";
  write_seed("text", "utf8", {reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()});

  // Whole merges: flags, old list, old favourites
  RomTable renamed = head;
  for (RomEntry& e : renamed.entries) e.display_name[0] = 'Q';
  push_rom_entry(renamed, table_of({{"GONE.ROM", "Gone"}}).entries[0]);
  Bytes renamed_list = encode(renamed, 0);
  Bytes truncated(renamed_list.begin(), renamed_list.end() - 20);
  write_seed("merge_and_write", "kept_names", fuzz::join_merge_input(0, renamed_list, old));
  write_seed("merge_and_write", "second_lines",
             fuzz::join_merge_input(fuzz::MERGE_SHORT_INITIAL, small, rebuilt(old, sample, 1)));
  write_seed("merge_and_write", "preview", fuzz::join_merge_input(fuzz::MERGE_PREVIEW, renamed_list, old));
  write_seed("merge_and_write", "capitals",
             fuzz::join_merge_input(fuzz::MERGE_LIST_IN_CAPITALS | fuzz::MERGE_NO_FAVOURITES_FILE, zap, {}));
  write_seed("merge_and_write", "damaged_list", fuzz::join_merge_input(0, truncated, old));
  return 0;
}
