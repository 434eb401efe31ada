// The cost of the FAT directory reader on a cold card (bench/cold_card.sh):
// every folder of the volume read from the device, as the listing reads them
// where the system shows no 8.3 names.
//
//   cold_reader DEVICE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "common/text_encoding.h"
#include "platform/fat_volume.h"

namespace {

using namespace quorbel;

// Folders and entries below these entries.
void walk(FatVolume& volume, const std::vector<FatFolderEntry>& entries, int depth, long& folders,
          long& found) {
  found += static_cast<long>(entries.size());
  for (const FatFolderEntry& entry : entries) {
    if (!entry.is_directory || depth == 64) continue;
    if (const auto inside = volume.folder(entry)) {
      ++folders;
      walk(volume, *inside, depth + 1, folders, found);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cold_reader DEVICE\n");
    return 2;
  }
  const int device = ::open(argv[1], O_RDONLY);
  if (device < 0) return 1;
  const off_t size = ::lseek(device, 0, SEEK_END);
  ::close(device);
  auto image = os_file_system().open_shared_read(argv[1]);
  if (!image) return 1;
  auto volume = FatVolume::open(std::move(*image), size);
  if (!volume) return 1;
  const auto root = volume->root();
  if (!root) return 1;
  long folders = 1;
  long found = 0;
  walk(*volume, *root, 0, folders, found);
  std::printf("%ld folders, %ld entries\n", folders, found);
  return 0;
}
