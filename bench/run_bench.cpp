// The merge-and-write phase of a run at the format's limit, against the scan
// of the same tree. A temporary program folder holds 32,768 images in 512
// folders, an old romList.lch of 65,535 lines and a VRAX.FAV of 64 entries.
// The old list names all images but the first under a name whose initial
// differs from the 8.3 name's, so that they get a second line, and one image
// since gone. The scanned table then makes 65,535 lines, which are written; a
// table in which the first image has such a name too makes 65,536, which are
// refused. The old files and the scanned table are put back before every
// merge, outside its time. Warm cache; the median of several rounds of each
// (rounds.h).
//
//   run_bench [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "formats/romlist_format.h"
#include "list_builder/build_run.h"
#include "list_builder/favourites.h"
#include "list_builder/list_order.h"
#include "list_builder/merge_and_write.h"
#include "rounds.h"
#include "scan/rom_scan.h"

namespace {

namespace fs = std::filesystem;
using namespace quorbel;

constexpr int GROUPS = 16;
constexpr int FOLDERS_PER_GROUP = 32;
constexpr int IMAGES_PER_FOLDER = 64;
constexpr int IMAGES = GROUPS * FOLDERS_PER_GROUP * IMAGES_PER_FOLDER;  // 32,768

std::string short_path_of(int serial) {
  char path[32];
  std::snprintf(path, sizeof path, "ROMS\\G%02d\\F%02d\\A%07d.ROM",
                serial / (FOLDERS_PER_GROUP * IMAGES_PER_FOLDER),
                serial / IMAGES_PER_FOLDER % FOLDERS_PER_GROUP, serial);
  return path;
}

void write_bytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// ROMS/Gnn/Fnn/Annnnnnn.rom, 16 bytes each with "AB" at 0.
void make_tree(const fs::path& root) {
  const std::string image = std::string("AB") + std::string(14, '\0');
  for (int serial = 0; serial < IMAGES; ++serial) {
    std::string relative = short_path_of(serial);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path file = root / relative;
    if (serial % IMAGES_PER_FOLDER == 0) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << image;
  }
}

void add_entry(RomTable& table, const std::string& path, const char* name) {
  RomEntry entry;
  path.copy(entry.short_path, sizeof entry.short_path - 1);
  std::snprintf(entry.display_name, sizeof entry.display_name, "%s", name);
  entry.size_kib = 1;
  entry.scan_index = static_cast<int>(table.count());
  push_rom_entry(table, entry);
}

// Images first to last, named as a user would have renamed them: "Zeta ..."
// in section Z beside the 8.3 initial A.
RomTable renamed_images(int first) {
  RomTable table;
  char name[64];
  for (int serial = first; serial < IMAGES; ++serial) {
    std::snprintf(name, sizeof name, "Zeta Quest %05d (1986)", serial);
    add_entry(table, short_path_of(serial), name);
  }
  return table;
}

struct OldLauncherBytes {
  ByteBuffer list;
  std::vector<std::uint8_t> favourites;
};

OldLauncherBytes make_old_launcher_bytes() {
  OldLauncherBytes files;
  RomTable old = renamed_images(1);
  add_entry(old, "ROMS\\GONE.ROM", "Gone");
  std::vector<ListItem> items = build_list_items(old, ListedUnder::both_initials);
  sort_list_items(old, items);
  files.list = encode_rom_list(old, items);

  std::vector<std::uint8_t>& favourites = files.favourites;
  favourites.assign(FAV_HEADER_SIZE + 64 * FAV_ENTRY_SIZE, 0);
  std::copy_n("VRXF", 4, favourites.begin());
  favourites[5] = 64;
  favourites[6] = 0xFF;
  for (int i = 0; i < 64; ++i) {
    const std::string path = short_path_of(i * 509);
    std::copy(path.begin(), path.end(), favourites.begin() + FAV_HEADER_SIZE + i * FAV_ENTRY_SIZE);
  }
  return files;
}

void put_back(const fs::path& root, const OldLauncherBytes& files) {
  write_bytes(root / "romList.lch", files.list.data(), files.list.size());
  write_bytes(root / "VRAX.FAV", files.favourites.data(), files.favourites.size());
}

RomTable scan_tree(const BuildRequest& request, const std::string& roms) {
  RomTable table;
  ScanContext context;  // no log sink: the lines are dropped
  context.input.options = scan_options(request);
  context.input.table = &table;
  context.input.fs = &os_file_system();
  scan_folder(context, roms, "ROMS", "ROMS", 0);
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  const int round_count = rounds::count(argc, argv);
  const fs::path root =
      fs::temp_directory_path() / ("run_bench." + std::to_string(std::random_device{}()));
  fs::create_directories(root);
  std::printf("making %d images in %d folders, a list of 65,535 lines...\n", IMAGES,
              GROUPS * FOLDERS_PER_GROUP);
  make_tree(root);
  const OldLauncherBytes old_files = make_old_launcher_bytes();

  BuildRequest request;
  request.program_dir = root.string();
  BuildRequest no_signature = request;
  no_signature.opt_check_signature = false;
  const std::string roms = (root / "ROMS").string();

  const RomTable scanned = scan_tree(request, roms);
  const RomTable all_second_lines = renamed_images(0);
  BuildReport report;
  const LogSink silent;
  // The merge takes the old names over, so it gets a fresh copy of the table
  // each time, and the old files back; neither is timed.
  RomTable table;
  const auto prepare = [&](const RomTable& source) {
    return [&, source = &source] {
      put_back(root, old_files);
      table = *source;
      report = BuildReport{};
    };
  };
  const auto card = os_file_system().open_folder(request.program_dir);
  const auto merge = [&] {
    return merge_and_write(request, table, silent, report, os_file_system(), **card).fault();
  };

  rounds::Measure measures[] = {
      {"scan with signature test",
       [&] { return static_cast<long>(scan_tree(request, roms).count()); }},
      {"scan without signature test",
       [&] { return static_cast<long>(scan_tree(no_signature, roms).count()); }},
      {"merge and write, 65,535 lines",
       [&] { return merge() == Fault::none ? report.list_entries : -1L; }, prepare(scanned)},
      {"merge up to the refusal, 65,536 lines",
       [&] { return merge() == Fault::too_many ? report.list_entries : -1L; },
       prepare(all_second_lines)},
  };
  rounds::run(measures, round_count);
  const double scan_ms = measures[0].median_ms();
  rounds::print_medians(measures, round_count, [&](double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%5.1f%% of the scan with signature test",
                  100.0 * ms / scan_ms);
    return std::string(text);
  });
  fs::remove_all(root);
  return 0;
}
