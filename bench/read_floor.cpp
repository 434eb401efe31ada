// The floor of a scan as a program of its own (floor_walk.h): a whole run of
// quorbel-cli is measured against it.
//
//   read_floor FOLDER
#include <cstdio>

#include "floor_walk.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_floor FOLDER\n");
    return 2;
  }
  floor_walk::Count count;
  floor_walk::walk(argv[1], count);
  std::printf("%ld .rom files, %ld with AB at 0\n", count.roms, count.signed_roms);
  return 0;
}
