// The floor of a scan: list a tree and read the first 2 bytes of every
// ".rom" file (readdir, open, pread, close), nothing else. The scan benchmark
// and the whole-run benchmark measure against the same walk; walk_at is the
// same walk with directory-relative calls, the floor of the whole run and of
// the cold-card benchmark.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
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

// What walk_at does with each ".rom" file: true when it has the signature.
struct ImageReader {
  virtual ~ImageReader() = default;
  virtual bool read(int fd, off_t size) = 0;
};

struct TwoBytesAtZero : ImageReader {
  bool read(int fd, off_t) override {
    char two[2];
    return pread(fd, two, 2, 0) == 2 && two[0] == 'A' && two[1] == 'B';
  }
};

// Every entry's status asked relative to its folder (fstatat), each folder
// and each image opened relative to its parent (openat); with no reader the
// images are not opened (a listing with sizes, as find -printf '%s %p').
inline void walk_at(int folder_fd, Count& count, ImageReader* reader) {
  DIR* dir = fdopendir(folder_fd);
  if (dir == nullptr) {
    close(folder_fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat info;
    if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      const int sub = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub >= 0) walk_at(sub, count, reader);
    } else if (is_rom(entry->d_name)) {
      ++count.roms;
      if (reader == nullptr) continue;
      const int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (reader->read(fd, info.st_size)) ++count.signed_roms;
      close(fd);
    }
  }
  closedir(dir);
}

inline bool walk_at(const char* folder, Count& count, ImageReader* reader) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  walk_at(fd, count, reader);
  return true;
}

}  // namespace floor_walk
