// The floor of a whole run as a program of its own (floor_walk.h): the tree
// walked with directory-relative calls, 2 bytes read from every ".rom" file,
// with --list-only only each entry's status asked, with --crc every image
// read whole in 1 MiB pieces and its CRC32 computed (zlib): the floor of a
// run with a DAT that knows the images' sizes but none of their CRCs.
//
//   read_floor [--list-only | --crc] FOLDER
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

}  // namespace

int main(int argc, char** argv) {
  const bool list_only = argc == 3 && std::strcmp(argv[1], "--list-only") == 0;
  const bool whole_crc = argc == 3 && std::strcmp(argv[1], "--crc") == 0;
  if (argc != 2 && !list_only && !whole_crc) {
    std::fprintf(stderr, "usage: read_floor [--list-only | --crc] FOLDER\n");
    return 2;
  }
  floor_walk::Count count;
  floor_walk::TwoBytesAtZero two_bytes;
  WholeCrc crc;
  floor_walk::ImageReader* reader = list_only   ? nullptr
                                    : whole_crc ? static_cast<floor_walk::ImageReader*>(&crc)
                                                : &two_bytes;
  if (!floor_walk::walk_at(argv[argc - 1], count, reader)) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  std::printf("%ld .rom files, %ld with AB at 0\n", count.roms, count.signed_roms);
  return 0;
}
