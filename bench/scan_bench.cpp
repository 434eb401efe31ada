// The ROM scan against the floor of this machine (floor_walk.h) on the same
// tree. Warm cache; the median of several rounds of each (rounds.h).
//
//   scan_bench [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/text_encoding.h"
#include "floor_walk.h"
#include "rounds.h"
#include "scan/rom_scan.h"

namespace {

namespace fs = std::filesystem;

constexpr int GROUPS = 16;
constexpr int FOLDERS_PER_GROUP = 32;  // 512 folders of images
constexpr int ROMS_PER_FOLDER = 64;    // 32,768 images
const char* const OTHER_FILES[] = {"readme.txt", "G00000.rom.bak", "cover.jpg", "save.srm"};

// ROMS/Gnn/Fnn/Gnnnnn.ROM, every image 16 bytes with "AB" at 0, so that the
// signature test ends at its first read as the floor does.
void make_tree(const fs::path& root) {
  const std::string image = std::string("AB") + std::string(14, '\0');
  int serial = 0;
  char name[32];
  for (int g = 0; g < GROUPS; ++g) {
    for (int f = 0; f < FOLDERS_PER_GROUP; ++f) {
      std::snprintf(name, sizeof name, "G%02d/F%02d", g, f);
      const fs::path folder = root / name;
      fs::create_directories(folder);
      for (int r = 0; r < ROMS_PER_FOLDER; ++r) {
        std::snprintf(name, sizeof name, "G%05d.ROM", serial++);
        std::ofstream(folder / name, std::ios::binary) << image;
      }
      for (const char* other : OTHER_FILES) std::ofstream(folder / other) << "x";
    }
  }
}

long scan(const std::string& folder, bool check_signature) {
  quorbel::RomTable table;
  quorbel::ScanContext context;  // no log sink: the lines are dropped
  context.input.options = {.subfolders = true, .check_signature = check_signature};
  context.input.table = &table;
  context.input.fs = &quorbel::os_file_system();
  quorbel::scan_folder(context, folder, "", "", 0);
  return static_cast<long>(table.count());
}

}  // namespace

int main(int argc, char** argv) {
  const int round_count = rounds::count(argc, argv);
  std::string base = (fs::temp_directory_path() / "scan_bench.XXXXXX").string();
  if (mkdtemp(base.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = base;
  std::printf("making %d images in %d folders...\n", GROUPS * FOLDERS_PER_GROUP * ROMS_PER_FOLDER,
              GROUPS * FOLDERS_PER_GROUP);
  make_tree(root);
  const std::string narrow = root.string();

  rounds::Measure measures[] = {
      {"floor (readdir + open + pread + close)",
       [&] {
         floor_walk::Count count;
         floor_walk::walk(narrow, count);
         return count.signed_roms;
       }},
      {"scan without signature test", [&] { return scan(narrow, false); }},
      {"scan with signature test", [&] { return scan(narrow, true); }},
  };
  rounds::run(measures, round_count);
  const double floor_ms = measures[0].median_ms();
  rounds::print_medians(measures, round_count, [&](double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx floor", ms / floor_ms);
    return std::string(text);
  });
  fs::remove_all(root);
  return 0;
}
