// The floor of a scan: list a tree and read the first 2 bytes of every
// ".rom" file (readdir, open, pread, close), nothing else. The scan benchmark
// and the whole-run benchmark measure against the same walk.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace floor_walk {

struct Count {
  long roms = 0;         // ".rom" files opened
  long signed_roms = 0;  // of them, those with "AB" at 0
};

inline bool is_rom(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && strcasecmp(dot, ".rom") == 0;
}

inline void walk(const std::string& folder, Count& count) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string path = folder + "/" + entry->d_name;
    if (entry->d_type == DT_DIR) {
      walk(path, count);
    } else if (is_rom(entry->d_name)) {
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      char two[2];
      if (pread(fd, two, 2, 0) == 2 && two[0] == 'A' && two[1] == 'B') ++count.signed_roms;
      close(fd);
      ++count.roms;
    }
  }
  closedir(dir);
}

}  // namespace floor_walk
