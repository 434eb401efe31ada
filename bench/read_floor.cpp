// The floor of a whole run as a program of its own (floor_walk.h): the tree
// walked with directory-relative calls, 2 bytes read from every ".rom" file,
// or with --list-only only each entry's status asked.
//
//   read_floor [--list-only] FOLDER
#include <cstdio>
#include <cstring>

#include "floor_walk.h"

int main(int argc, char** argv) {
  const bool list_only = argc == 3 && std::strcmp(argv[1], "--list-only") == 0;
  if (argc != 2 && !list_only) {
    std::fprintf(stderr, "usage: read_floor [--list-only] FOLDER\n");
    return 2;
  }
  floor_walk::Count count;
  floor_walk::TwoBytesAtZero two_bytes;
  if (!floor_walk::walk_at(argv[argc - 1], count, list_only ? nullptr : &two_bytes)) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  std::printf("%ld .rom files, %ld with AB at 0\n", count.roms, count.signed_roms);
  return 0;
}
