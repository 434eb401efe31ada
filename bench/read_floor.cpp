// The floor of a scan: list a tree and read the first 2 bytes of every
// ".rom" file (readdir, open, pread, close), nothing else. A whole run of
// quorbel-cli is measured against it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

long roms = 0;
long signed_roms = 0;

bool is_rom(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && strcasecmp(dot, ".rom") == 0;
}

void walk(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    std::string path = folder + "/" + entry->d_name;
    if (entry->d_type == DT_DIR) {
      walk(path);
    } else if (is_rom(entry->d_name)) {
      int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      char two[2];
      if (pread(fd, two, 2, 0) == 2 && two[0] == 'A' && two[1] == 'B') ++signed_roms;
      close(fd);
      ++roms;
    }
  }
  closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_floor FOLDER\n");
    return 2;
  }
  walk(argv[1]);
  std::printf("%ld .rom files, %ld with AB at 0\n", roms, signed_roms);
  return 0;
}
