// The floor of a whole run as a program of its own (floor_walk.h): the tree
// walked with directory-relative calls, 2 bytes read from every ".rom" file,
// with --list-only only each entry's status asked, with --crc every image
// read whole in 1 MiB pieces and its CRC32 computed (zlib): the floor of a
// run with a DAT that knows the images' sizes but none of their CRCs; with
// --places the two bytes of every place the signature test looks at, in its
// order, until one holds "AB": the reads that the test cannot do without.
//
//   read_floor [--list-only | --crc | --places] FOLDER
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "floor_walk.h"

namespace {

struct WholeCrc : floor_walk::ImageReader {
  std::vector<unsigned char> buffer = std::vector<unsigned char>(1 << 20);
  bool read(int fd, off_t size) override {
    uLong crc = crc32(0, nullptr, 0);
    off_t done = 0;
    while (done < size) {
      const ssize_t got = pread(fd, buffer.data(), buffer.size(), done);
      if (got <= 0) return false;
      crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
      done += got;
    }
    return crc != 0 && buffer[0] == 'A';
  }
};

// 0, 16384 and 32768 where two bytes fit, then for an image larger than
// 32 KiB every 8 KiB boundary of its first MiB: one pread of two bytes each.
struct RulePlaces : floor_walk::ImageReader {
  static bool ab_at(int fd, off_t offset) {
    char two[2];
    return pread(fd, two, 2, offset) == 2 && two[0] == 'A' && two[1] == 'B';
  }
  bool read(int fd, off_t size) override {
    for (const off_t offset : {0, 16384, 32768})
      if (size >= offset + 2 && ab_at(fd, offset)) return true;
    if (size <= 32768) return false;
    const off_t length = size < (1 << 20) ? size : (1 << 20);
    for (off_t p = 8192; p + 2 <= length; p += 8192)
      if (p != 16384 && p != 32768 && ab_at(fd, p)) return true;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool list_only = argc == 3 && std::strcmp(argv[1], "--list-only") == 0;
  const bool whole_crc = argc == 3 && std::strcmp(argv[1], "--crc") == 0;
  const bool places = argc == 3 && std::strcmp(argv[1], "--places") == 0;
  if (argc != 2 && !list_only && !whole_crc && !places) {
    std::fprintf(stderr, "usage: read_floor [--list-only | --crc | --places] FOLDER\n");
    return 2;
  }
  floor_walk::Count count;
  floor_walk::TwoBytesAtZero two_bytes;
  WholeCrc crc;
  RulePlaces rule;
  floor_walk::ImageReader* reader = list_only   ? nullptr
                                    : whole_crc ? static_cast<floor_walk::ImageReader*>(&crc)
                                    : places    ? static_cast<floor_walk::ImageReader*>(&rule)
                                                : &two_bytes;
  if (!floor_walk::walk_at(argv[argc - 1], count, reader)) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  std::printf("%ld .rom files, %ld with AB %s\n", count.roms, count.signed_roms,
              places ? "at a place of the test" : "at 0");
  return 0;
}
