// Preloaded into quorbel-cli by the tests: fsync and syncfs that first wait,
// as a slow SD card takes its time, so that runs overlap where they would on
// a card. QUORBEL_SLOW_FSYNC_MS sets the wait (default 1000).
#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

namespace {

void wait_like_a_card() {
  const char* setting = std::getenv("QUORBEL_SLOW_FSYNC_MS");
  const long ms = setting != nullptr ? std::atol(setting) : 1000;
  timespec left{ms / 1000, (ms % 1000) * 1000000};
  // A signal (Ctrl-C) does not cut the wait short: the card takes its time.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

template <typename Call>
Call real(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  wait_like_a_card();
  return next(fd);
}

extern "C" int syncfs(int fd) {
  static const auto next = real<int (*)(int)>("syncfs");
  wait_like_a_card();
  return next(fd);
}
