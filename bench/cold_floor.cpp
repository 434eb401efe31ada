// The two naive floors of a scan on a cold card (bench/cold_card.sh): the
// tree walked with directory-relative calls (floor_walk.h), the kernel's
// read-ahead off for every image (POSIX_FADV_RANDOM), and the reads of the
// launcher's signature test made in one of two ways:
//
//   cold_floor every-read FOLDER   each 2-byte read of the test, as it comes
//   cold_floor first-mib FOLDER    2 bytes at 0; when they are not "AB", the
//                                  first MiB in one read, searched in memory
#include <cstdio>
#include <cstring>
#include <vector>

#include "floor_walk.h"

namespace {

constexpr off_t FIXED[] = {0, 16384, 32768};
constexpr off_t SMALL_IMAGE = 32768;
constexpr off_t SEARCH_LIMIT = 1 << 20;
constexpr off_t STEP = 8192;

bool is_ab(const char* two) { return two[0] == 'A' && two[1] == 'B'; }

struct EveryRead : floor_walk::ImageReader {
  bool read(int fd, off_t size) override {
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    char two[2];
    for (const off_t offset : FIXED)
      if (size >= offset + 2 && pread(fd, two, 2, offset) == 2 && is_ab(two)) return true;
    if (size <= SMALL_IMAGE) return false;
    const off_t end = size < SEARCH_LIMIT ? size : SEARCH_LIMIT;
    for (off_t p = STEP; p + 2 <= end; p += STEP)
      if (pread(fd, two, 2, p) == 2 && is_ab(two)) return true;
    return false;
  }
};

struct FirstMib : floor_walk::ImageReader {
  std::vector<char> block = std::vector<char>(SEARCH_LIMIT);
  bool read(int fd, off_t size) override {
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    char two[2];
    if (size >= 2 && pread(fd, two, 2, 0) == 2 && is_ab(two)) return true;
    const ssize_t n = pread(fd, block.data(), block.size(), 0);
    if (n <= 0) return false;
    for (const off_t offset : {FIXED[1], FIXED[2]})
      if (offset + 2 <= n && is_ab(&block[offset])) return true;
    if (size <= SMALL_IMAGE) return false;
    for (off_t p = STEP; p + 2 <= n; p += STEP)
      if (is_ab(&block[p])) return true;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  EveryRead every_read;
  FirstMib first_mib;
  floor_walk::ImageReader* reader = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "every-read") == 0) reader = &every_read;
  if (argc == 3 && std::strcmp(argv[1], "first-mib") == 0) reader = &first_mib;
  if (reader == nullptr) {
    std::fprintf(stderr, "usage: cold_floor every-read|first-mib FOLDER\n");
    return 2;
  }
  floor_walk::Count count;
  if (!floor_walk::walk_at(argv[2], count, reader)) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%ld .rom files, %ld with the signature\n", count.roms, count.signed_roms);
  return 0;
}
