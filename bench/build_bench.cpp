// The list order and the two launcher files against the number of list lines,
// from 1,024 up to the format's 65,535. One entry in three has a second line in
// another section, as with the 8.3 initial option.
//
//   build_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "formats/romlist_format.h"
#include "list_builder/favourites.h"
#include "list_builder/list_order.h"

namespace quorbel {
namespace {

// Times four stages on synthetic lists: sorting the lines, encoding them, reading the encoded
// bytes back and rebuilding favourites. Each benchmark makes its sorted list and any input bytes
// before the timing loop, so only the stage itself and the setup inside the loop are measured.
// After the loop it reports the list's real line count, against which the library fits the growth
// of the time.
constexpr int MIN_LINES = 1 << 10;

struct List {
  RomTable table;
  std::vector<ListItem> items;  // in list order
};

// Entries in 64 folders of a few hundred images, names of about 30 bytes.
List make_list(int lines) {
  List list;
  const int entries = lines * 3 / 4;
  for (int j = 0; j < entries; ++j) {
    RomEntry entry;
    std::snprintf(entry.short_path, sizeof entry.short_path, "ROMS\\G%02d\\R%06d.ROM", j % 64, j);
    std::snprintf(entry.display_name, sizeof entry.display_name, "%c%05d Some Game Title (1986)",
                  'A' + j % 26, j);
    entry.size_kib = 16 + j % 256;
    entry.scan_index = j;
    push_rom_entry(list.table, entry);
  }
  list.items = build_list_items(list.table, ListedUnder::name_initial);
  // Entries fill three quarters of the lines and these extra lines the rest: 1,024 lines give 768
  // entries, and with one line each, 256 more are added here. The shift by 5 modulo 27 keeps the
  // section within 0 to 26.
  for (int j = 0; static_cast<int>(list.items.size()) < lines; ++j)
    list.items.push_back({(j % 26 + 5) % 27, j});
  // The extra lines were appended at the end, so the whole list needs sorting again.
  sort_list_items(list.table, list.items);
  return list;
}

void set_lines(benchmark::State& state, std::size_t lines) {
  state.SetComplexityN(static_cast<benchmark::IterationCount>(lines));
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_SortListItems(benchmark::State& state) {
  const List list = make_list(static_cast<int>(state.range(0)));
  std::vector<ListItem> shuffled = list.items;
  // The fixed seed gives every run the same starting order for a given size.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
  for (auto _ : state) {
    // Sorting works in place, so each pass needs a fresh shuffled copy; without it, later passes
    // would sort sorted input. The copy is part of the measured time.
    std::vector<ListItem> items = shuffled;
    sort_list_items(list.table, items);
    benchmark::DoNotOptimize(items.data());
  }
  set_lines(state, list.items.size());
}

void BM_EncodeRomList(benchmark::State& state) {
  const List list = make_list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ByteBuffer bytes = encode_rom_list(list.table, list.items);
    benchmark::DoNotOptimize(bytes.data());
  }
  set_lines(state, list.items.size());
}

void BM_ReadRomList(benchmark::State& state) {
  const List list = make_list(static_cast<int>(state.range(0)));
  const ByteBuffer file = encode_rom_list(list.table, list.items);
  for (auto _ : state) {
    RomTable entries;
    if (!read_rom_list(file.data(), file.size(), entries)) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(entries.entries.data());
  }
  set_lines(state, list.items.size());
}

// A full favourites file: 64 entries and a current ROM, one in eight gone.
std::vector<std::uint8_t> old_favourites(const RomTable& table) {
  std::vector<std::uint8_t> file(FAV_HEADER_SIZE + FAV_ENTRY_SIZE * FAV_MAX_ENTRIES_READ, 0);
  std::copy_n("VRXF", 4, file.begin());
  file[5] = FAV_MAX_ENTRIES_READ;
  file[6] = 1;
  std::copy_n(table.entries[0].short_path, 31, file.begin() + 10);
  // Spreads the picks over the whole table: 768 entries give a step of 12, so the picks run from 0
  // to at most 756. The table needs at least 64 entries, or the step is 0.
  const std::size_t step = table.count() / FAV_MAX_ENTRIES_READ;
  for (std::size_t k = 0; k < FAV_MAX_ENTRIES_READ; ++k) {
    char* path = reinterpret_cast<char*>(&file[FAV_HEADER_SIZE + FAV_ENTRY_SIZE * k]);
    // Slots 7, 15 and so on to 63 name a file that make_list never creates, which makes the 8
    // removed and 56 kept that BM_RebuildFavourites expects.
    if (k % 8 == 7)
      std::snprintf(path, 32, "ROMS\\GONE%02zu.ROM", k);
    else
      std::copy_n(table.entries[k * step].short_path, 31, path);
  }
  return file;
}

void BM_RebuildFavourites(benchmark::State& state) {
  const List list = make_list(static_cast<int>(state.range(0)));
  const std::vector<std::uint8_t> old = old_favourites(list.table);
  for (auto _ : state) {
    const Result<RebuiltFavourites> rebuilt = rebuild_favourites(old, list.table, list.items);
    if (!rebuilt || rebuilt->kept != 56 || rebuilt->removed != 8)
      state.SkipWithError("wrong favourites");
    benchmark::DoNotOptimize(rebuilt);
  }
  set_lines(state, list.items.size());
}

// Sizes double from 1,024 to 32,768, then end at the limit itself, seven in all.
#define LINE_RANGE(bm) \
  BENCHMARK(bm)->RangeMultiplier(2)->Range(MIN_LINES, MAX_LIST_LINES)->Complexity(benchmark::oAuto)

LINE_RANGE(BM_SortListItems);
LINE_RANGE(BM_EncodeRomList);
LINE_RANGE(BM_ReadRomList);
LINE_RANGE(BM_RebuildFavourites);

}  // namespace
}  // namespace quorbel
