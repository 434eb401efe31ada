// The ROM scan against the floor of this machine: a walk that only lists the
// same tree and reads the first 2 bytes of every ".rom" file (readdir, open,
// pread, close). Warm cache; the median of several rounds of each.
//
//   scan_bench [ROUNDS]
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/text_encoding.h"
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

bool is_rom(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && strcasecmp(dot, ".rom") == 0;
}

long floor_walk(const std::string& folder) {
  long roms = 0;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string path = folder + "/" + entry->d_name;
    if (entry->d_type == DT_DIR) {
      roms += floor_walk(path);
    } else if (is_rom(entry->d_name)) {
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      char two[2];
      if (pread(fd, two, 2, 0) == 2 && two[0] == 'A' && two[1] == 'B') ++roms;
      close(fd);
    }
  }
  closedir(dir);
  return roms;
}

long scan(const std::u16string& folder, bool check_signature) {
  quorbel::BuildRequest request;
  request.opt_subfolders = 1;
  request.opt_check_signature = check_signature ? 1 : 0;
  quorbel::RomTable table;
  const quorbel::LogSink silent;
  quorbel::ScanContext context;
  context.request = &request;
  context.table = &table;
  context.log = &silent;
  quorbel::scan_folder(context, folder, "", "", 0);
  return static_cast<long>(table.count());
}

double median_ms(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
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
  const std::u16string wide = quorbel::utf8_to_wide(narrow);

  struct Measure {
    const char* label;
    std::function<long()> run;
    std::vector<double> ms;
  };
  Measure measures[] = {
      {"floor (readdir + open + pread + close)", [&] { return floor_walk(narrow); }, {}},
      {"scan without signature test", [&] { return scan(wide, false); }, {}},
      {"scan with signature test", [&] { return scan(wide, true); }, {}},
  };
  for (Measure& m : measures) std::printf("%-40s %ld images\n", m.label, m.run());  // warm-up
  for (int round = 0; round < rounds; ++round)
    for (Measure& m : measures) {
      const auto start = std::chrono::steady_clock::now();
      m.run();
      m.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                               start).count());
    }
  const double floor_ms = median_ms(measures[0].ms);
  std::printf("median of %d rounds, warm cache:\n", rounds);
  for (Measure& m : measures) {
    const double ms = median_ms(m.ms);
    std::printf("  %-40s %8.1f ms  %.2fx floor\n", m.label, ms, ms / floor_ms);
  }
  fs::remove_all(root);
  return 0;
}
