// Writes the seed inputs of every fuzz target into OUT/<target>/, made with the
// project's own encoders: lists and favourites as a run writes them, the
// format's examples, and a few damaged ones.
//   make_corpus OUT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_record_format.h"
#include "formats/romlist_format.h"
#include "list_builder/favourites.h"
#include "list_builder/tidy_name_rule.h"
#include "launcher_files.h"
#include "merge_input.h"
#include "names/names_export.h"
#include "sample_list.h"
#include "support/fat_image.h"

namespace {

using namespace quorbel;
using namespace quorbel::fuzz;

// Set by main before the first seed is written; write_seed puts its folders below it.
std::filesystem::path out_root;

// Creates the target's folder when needed and replaces a seed of the same name. The stream is a
// temporary, so the file is closed when the statement ends.
void write_seed(std::string_view target, std::string_view name,
                std::span<const std::uint8_t> bytes) {
  std::filesystem::path folder = out_root / target;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Gives the favourites as a rebuild against the table's sorted lines returns them, or no bytes
// when the rebuild is refused or has nothing to write.
Bytes rebuilt(const Bytes& old, const RomTable& table, bool short_initial) {
  const Result<RebuiltFavourites> out =
      rebuild_favourites(old, table, sorted_items(table, listed_under(short_initial)));
  if (!out || !out->bytes) return {};
  return {out->bytes->bytes().begin(), out->bytes->bytes().end()};
}

// A small FAT volume: a long name, a short name in small letters, and a
// folder of two clusters that do not follow each other; FAT32 keeps its
// root folder in a cluster too. `loop` links the folder's last cluster back
// to its first.
Bytes fat_seed(bool fat32, bool loop) {
  using testing::FatImage;
  FatImage image(fat32, 16);
  const std::uint32_t root = fat32 ? FatImage::ROOT_CLUSTER : 0;
  // The result is the index after the last entry put, where the next one goes. A long name takes
  // several entries, so the index cannot be fixed beforehand.
  std::size_t i = image.put_all(root, 0, FatImage::named(u"Super Mario Bros.rom", "SUPERM~1ROM"));
  image.put(root, i++,
            FatImage::short_entry("GAME2   ROM", 0x20, 0, 3, FAT_BASE_LOWER | FAT_EXTENSION_LOWER));
  image.put_all(root, i, FatImage::named(u"Long Folder", "LONGFO~1   ", 0x10, 5));
  image.chain({5, 9});
  // Comes after the chain is made, so that cluster 9 now leads to 5 and following the folder gives
  // 5, 9, 5 and so on without an end.
  if (loop) image.link(9, 5);
  // Fills the first cluster with 16 entries, so that no free entry ends the folder early and a
  // reader has to follow the chain to cluster 9 for the last file.
  for (std::size_t at = 0; at < 16; ++at) image.put(5, at, FatImage::short_entry("FILE    ROM"));
  image.put_all(9, 0, FatImage::named(u"Inner game.rom", "INNERG~1ROM"));
  return image.bytes;
}

// A byte that splits the rest, then long and alternate name in UTF-16LE.
Bytes names(std::uint8_t split, std::u16string_view text) {
  // The split byte counts UTF-16 units, not bytes.
  Bytes out{split};
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus OUT\n");
    return 2;
  }
  // Each write below depends on this path.
  out_root = argv[1];
  RomTable sample = sample_table();
  RomTable head;
  // A short list of the first ten sample ROMs, which the sample must have; the merge seeds below
  // start from it too.
  for (std::size_t i = 0; i < 10; ++i) push_rom_entry(head, sample.entries[i]);

  // romList.lch
  const testing::Rom zap_entry[] = {{"ROMS\\ZAP.ROM", "Zap", 32}};
  // Two paths that differ only in case, and an entry with an empty name and size 0.
  const testing::Rom doubled_entries[] = {
      {"roms\\b.rom", "Bee", 3}, {"ROMS\\B.ROM", "Other", 4}, {"X.ROM", "", 0}};
  const testing::Rom long_entries[] = {{"N.ROM", std::string(DISPLAY_NAME_SIZE, 'N'), 1},
                                       {"M.ROM", "M", 2}};
  Bytes small = encode_list(head, 1);
  Bytes zap = encode_list(testing::table_of(zap_entry), 0);
  Bytes long_name = encode_list(testing::table_of(long_entries), 0);
  // The longer name is made by hand: 48 more bytes go in behind the fixed part and the room of two
  // lines, and what follows moves back by as much.
  long_name.insert(long_name.begin() + ROMLIST_FIXED_SIZE + 2 * ROMLIST_LINE_SIZE, 48, 'N');
  write_seed("romlist_read", "empty.lch", encode_list(RomTable{}, 0));
  write_seed("romlist_read", "zap.lch", zap);
  write_seed("romlist_read", "small.lch", small);
  write_seed("romlist_read", "doubled_path.lch",
             encode_list(testing::table_of(doubled_entries), 0));
  write_seed("romlist_read", "name_150_bytes.lch", long_name);

  // VRAX.FAV, against the sample list
  const OldFavourite favourites[] = {{"zap.rom", 26},          {"ROMS\\KNIGHT.ROM", 11},
                                     {"ROMS\\A\\A300.ROM", 1}, {"GONE.ROM", 7},
                                     {"ROMS\\QBERT.ROM", 0},   {"ROMS\\KNIGHT.ROM", 2}};
  // Stored with a count byte of 200 further down, so the header promises far more than these
  // three.
  const OldFavourite three[] = {{"ROMS\\1942.ROM", 0}, {"ZAP.ROM", 26}, {"X.ROM", 1}};
  // Kept in a variable because the merge seeds use these favourites again.
  Bytes old = old_favourites(20, "ROMS\\GAME1.ROM", favourites);
  write_seed("favourites", "old.fav", old);
  // A rebuilt file as input: its places, sizes and names already match the sample list.
  write_seed("favourites", "rebuilt.fav", rebuilt(old, sample, 1));
  // A current ROM without any entries, so only the header has something to keep.
  write_seed("favourites", "current_only.fav", old_favourites(5, "ROMS\\ELITE.ROM", {}));
  write_seed("favourites", "count_200.fav", old_favourites(0xFF, "", three, 200));

  // 8.3 names and text
  write_seed("text", "game.rom", names(8, u"game.rom"));
  // "My Game.rom" is 11 units long, so the rest, "MYGAME~1.ROM", becomes the alternate name.
  write_seed("text", "alternate", names(11, u"My Game.romMYGAME~1.ROM"));
  write_seed("text", "punctuation", names(9, u"{A}~1.R_M"));
  // The split falls after "rom"; what is left is one character outside the basic plane, stored as
  // two units.
  write_seed("text", "accented", names(9, u"\u00C9lite.rom\U0001F600"));
  // Sequences of two, three and four bytes, then two that UTF-8 does not allow: an overlong form
  // and an encoded surrogate.
  const std::string_view utf8 = "\xC3\x89lite \xE2\x82\xAC \xF0\x9F\x98\x80 \xC0\xAF \xED\xA0\x80";
  write_seed("text", "utf8", {reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()});

  // Whole merges: flags, old list, old favourites
  RomTable renamed = head;
  // Changes the first letter in this copy only, so that the old list's names can be told from the
  // scanned ones when a merge keeps them.
  for (RomEntry& e : renamed.entries) e.display_name[0] = 'Q';
  const testing::Rom gone[] = {{"GONE.ROM", "Gone", 5}};
  push_rom_entry(renamed, testing::table_of(gone).entries[0]);
  Bytes renamed_list = encode_list(renamed, 0);
  // Cuts 20 bytes off the end, so the list stops before its encoded length.
  Bytes truncated(renamed_list.begin(), renamed_list.end() - 20);
  write_seed("merge_and_write", "kept_names", join_merge_input(0, renamed_list, old));
  // Old list and favourites are both in the form a run leaves behind, as on a second run.
  write_seed("merge_and_write", "second_lines",
             join_merge_input(MERGE_SHORT_INITIAL, small, rebuilt(old, sample, 1)));
  write_seed("merge_and_write", "preview", join_merge_input(MERGE_PREVIEW, renamed_list, old));
  write_seed("merge_and_write", "capitals",
             join_merge_input(MERGE_LIST_IN_CAPITALS | MERGE_NO_FAVOURITES_FILE, zap, {}));
  write_seed("merge_and_write", "damaged_list", join_merge_input(0, truncated, old));

  // Names imports: an options byte, then the CSV; the list is the sample's.
  const std::string exported = names_csv(sample_table(20));
  const auto names_seed = [](std::string_view name, std::uint8_t flags, const std::string& csv) {
    Bytes seed{flags};
    seed.insert(seed.end(), csv.begin(), csv.end());
    write_seed("names_import", name, seed);
  };
  std::string renamed_csv = exported;
  // The text must occur in the export: without it, find gives npos and replace throws. The new
  // name brings in a comma and double quotes, which CSV treats specially.
  renamed_csv.replace(renamed_csv.find("The Game"), 8, "Zebra, \"the\" game");
  names_seed("unedited", 3, exported);
  names_seed("renamed", 2, renamed_csv);
  // Lines end in a bare line feed here, while the next seed uses carriage return and line feed.
  names_seed("preview_lf", 6,
             "path,size_kib,name\nroms\\elite.rom,64,\xC3\x89lite \xE2\x82\xAC\nGONE.ROM,1,x\n");
  // Has its columns in another order, a row without a name and a quote that is never closed.
  names_seed("errors", 3,
             "name,path\r\n\xD0\x96,ROMS\\1942.ROM\r\n,ZAP.ROM\r\n\"open,ROMS\\QBERT.ROM\r\n");

  // FAT volumes
  write_seed("fat_volume", "fat12.img", fat_seed(false, false));
  write_seed("fat_volume", "fat32.img", fat_seed(true, false));
  write_seed("fat_volume", "fat12_loop.img", fat_seed(false, true));

  // QUORBEL.REC: every origin, and a record cut short
  const LineRecord records[] = {
      {"ROMS\\ZAP.ROM", "Zap", "Zap (Japan).rom", 32768, 1700000000000000000, NameOrigin::dat, 0,
       "msx.dat"},
      {"ROMS\\KNIGHT~1.ROM", "Knightmare", "Knightmare (1986)(Konami).rom", 131072, 0,
       NameOrigin::tidy, KEEP_REGION | KEEP_VERSION, ""},
      {"ELITE.ROM", "\xC9lite", "Elite.rom", 65536, -1, NameOrigin::file_name, 0, ""},
      {"ROMS\\A\\A300.ROM", "My own", "a300.rom", 16384, 86400, NameOrigin::typed, 0, ""}};
  // Encoded once for two seeds: the whole record and its first half.
  const ByteBuffer record = encode_line_record(records);
  write_seed("line_record_read", "empty.rec", encode_line_record({}).bytes());
  write_seed("line_record_read", "four.rec", record.bytes());
  write_seed("line_record_read", "cut.rec", record.bytes().first(record.size() / 2));
  return 0;
}
