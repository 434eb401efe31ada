// Preloaded into quorbel-cli by the tests: the listing of a folder stops at
// the entry named QUORBEL_PAUSE_ENTRY (read by readdir, or in the batch of
// getdents64 that holds it), once, and waits there until the test
// has done what it must at that moment. It says it is there by making the
// file QUORBEL_PAUSE_FILE, and goes on once QUORBEL_PAUSE_FILE.go exists (or
// after 30 seconds).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void pause_at(const char* name) {
  static bool paused = false;
  const char* entry = std::getenv("QUORBEL_PAUSE_ENTRY");
  const char* marker = std::getenv("QUORBEL_PAUSE_FILE");
  if (paused || entry == nullptr || marker == nullptr || std::strcmp(name, entry) != 0) return;
  paused = true;
  const int reached = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (reached >= 0) ::close(reached);
  const std::string go = std::string(marker) + ".go";
  for (int waited = 0; waited < 3000 && ::access(go.c_str(), F_OK) != 0; ++waited) {
    timespec step{0, 10 * 1000 * 1000};
    nanosleep(&step, nullptr);
  }
}

template <typename Call>
Call real(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" dirent* readdir(DIR* dir) {
  static const auto next = real<dirent* (*)(DIR*)>("readdir");
  dirent* found = next(dir);
  if (found != nullptr) pause_at(found->d_name);
  return found;
}

extern "C" dirent64* readdir64(DIR* dir) {
  static const auto next = real<dirent64* (*)(DIR*)>("readdir64");
  dirent64* found = next(dir);
  if (found != nullptr) pause_at(found->d_name);
  return found;
}

extern "C" ssize_t getdents64(int fd, void* buffer, size_t length) {
  static const auto next = real<ssize_t (*)(int, void*, size_t)>("getdents64");
  const ssize_t got = next(fd, buffer, length);
  for (ssize_t at = 0; at < got;) {
    const auto* found = reinterpret_cast<const dirent64*>(static_cast<char*>(buffer) + at);
    at += found->d_reclen;
    pause_at(found->d_name);
  }
  return got;
}
