// The OS layer on POSIX. A path is the native bytes as they are, so a name
// that is not valid UTF-8 is listed and reached again by those bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "common/text_encoding.h"
#include "platform/file_system.h"
#include "platform/posix/fat_names.h"
#include "platform/posix/folder_volume.h"
#include "platform/posix/journaled_volume.h"
#include "platform/posix/read_at_fully.h"
#include "platform/posix/short_name_source.h"
#include "platform/posix/volume_short_names.h"

namespace quorbel {
namespace {

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now, for callers that must know whether closing worked.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Each name of the open folder but "." and "..", and whether the system says
// it is a folder, read from the folder's current position; before a batch of
// them, expect(n) with at most n names to come. An error after the first
// entry ends the names like the end, and says why.
template <typename Expect, typename Take>
Status read_names(int folder_fd, Expect&& expect, Take&& take) {
  const auto is_dot = [](const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
  };
#if defined(__linux__)
  // The folder's own descriptor read directly: no stream to set up, no
  // second descriptor.
  alignas(struct dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(folder_fd, buffer, sizeof buffer);
    if (got == 0) return {};
    if (const OsError error = errno; got < 0)
      return Status(Fault::unreadable, {}, error, std::string(CUT_SHORT), SubFault::cut_short);
    std::size_t count = 0;
    for (ssize_t at = 0; at < got; ++count)
      at += reinterpret_cast<const struct dirent64*>(buffer + at)->d_reclen;
    expect(count);
    for (ssize_t at = 0; at < got;) {
      const auto* found = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += found->d_reclen;
      if (!is_dot(found->d_name)) take(found->d_name, found->d_type == DT_DIR);
    }
  }
#else
  (void)expect;  // a stream tells nothing ahead
  struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  // The stream's descriptor shares the folder's position.
  UniqueFd copy(::dup(folder_fd));
  if (!copy) return os_failure(Fault::unreadable, {}, errno);
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy.get()));
  if (!dir) return os_failure(Fault::unreadable, {}, errno);
  copy.release();  // the stream owns it now
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(dir.get());
    if (found == nullptr) break;
    if (!is_dot(found->d_name)) take(found->d_name, found->d_type == DT_DIR);
  }
  if (const OsError error = errno; error != 0)
    return Status(Fault::unreadable, {}, error, std::string(CUT_SHORT), SubFault::cut_short);
  return {};
#endif
}

std::string native(std::string_view path) { return std::string(path); }

// name relative to the open folder, or to the current one (AT_FDCWD).
int open_at_retrying(int folder_fd, const std::string& name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::openat(folder_fd, name.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int open_retrying(const std::string& path, int flags, mode_t mode = 0) {
  return open_at_retrying(AT_FDCWD, path, flags, mode);
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool is_regular(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// What O_NOFOLLOW gives for a link (EMLINK on the BSDs).
bool is_link_refusal(int error) { return error == ELOOP || error == EMLINK; }

// A link that this program reads through: its own. Another user's could be
// pointed at any file that this program's user may read (root: every file),
// and what is made from it would then be that file's.
bool is_trusted_link(const struct stat& info) { return info.st_uid == ::geteuid(); }

// name in the folder (AT_FDCWD: name is a path), opened through no link
// but this program's own; -1 and errno, or untrusted set.
int open_trusted(int folder, const std::string& name, int flags, bool& untrusted) {
  untrusted = false;
  // A plain file costs the one open; only a link is looked at.
  const int fd = open_at_retrying(folder, name, flags | O_NOFOLLOW);
  if (fd >= 0 || !is_link_refusal(errno)) return fd;
  const int refusal = errno;
  struct stat info;
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISLNK(info.st_mode)) {
    errno = refusal;
    return -1;
  }
  if (!is_trusted_link(info)) {
    untrusted = true;
    return -1;
  }
  return open_at_retrying(folder, name, flags);
}

// Opens only what is a plain file: opened without blocking, so that a named
// pipe or a device at the path cannot hang the open, then made blocking again
// (none of the other status flags is ever set here).
int open_plain_file(int folder, const std::string& name, int flags, bool& untrusted) {
  UniqueFd fd(open_trusted(folder, name, flags | O_NONBLOCK, untrusted));
  if (!fd || !is_regular(fd.get()) || ::fcntl(fd.get(), F_SETFL, 0) < 0) return -1;
  return fd.release();
}

// Where the open file or folder is now, as the system names it; empty when
// it does not tell.
std::string where_is(int fd) {
#if defined(F_GETPATH)
  char path[PATH_MAX];
  return ::fcntl(fd, F_GETPATH, path) == 0 ? std::string(path) : std::string();
#else
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::vector<char> path(PATH_MAX);
  const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  return std::string(path.data(), static_cast<std::size_t>(length));
#endif
}

// Whether what fd has open lies in the program folder or below it. Asked of
// the open file itself, so that a link changed after the check changes
// nothing; where the system cannot tell, nothing lies inside.
bool lies_inside(int fd, int program_folder) {
  const std::string place = where_is(fd);
  const std::string root = where_is(program_folder);
  if (place.empty() || root.empty() || place.front() != '/') return false;
  if (root == "/") return true;
  return place.starts_with(root) && (place.size() == root.size() || place[root.size()] == '/');
}

#if defined(O_PATH)
// Opens what a link points at without opening it for reading: a device's
// driver is never asked.
constexpr int LOOK_FLAGS = O_PATH;
#else
constexpr int LOOK_FLAGS = O_RDONLY | O_NONBLOCK;
#endif

bool copy_bytes(int from, int to) {
  std::vector<std::uint8_t> block(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(from, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!write_all(to, block.data(), static_cast<std::size_t>(n))) return false;
  }
}

// What the link at name points at, when it lies inside the card (card < 0:
// wherever it lies); else false, with outside set when it lies elsewhere.
bool stat_link_target(int folder_fd, int program_folder, const char* name, struct stat& info,
                      bool& outside) {
  if (program_folder < 0) return ::fstatat(folder_fd, name, &info, 0) == 0;
  UniqueFd target(open_at_retrying(folder_fd, name, LOOK_FLAGS));
  if (!target || ::fstat(target.get(), &info) != 0) return false;
  outside = !lies_inside(target.get(), program_folder);
  return !outside;
}

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// An entry as the listing reports it, made in a fresh one: links followed (inside the card),
// folders without a size (as Windows reports them). An entry that cannot be
// looked at (no search permission on its folder, an I/O error) keeps what
// readdir knew, a file unless readdir said folder, and why; a link to
// nothing is no file; a link that leads outside the card tells only whether
// it is a folder.
void describe(int folder_fd, int program_folder, const char* name, bool readdir_says_folder,
              FoundEntry& entry) {
  entry.long_name = name;
  struct stat info;
  bool looked = ::fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
  bool dangling = false;
  if (looked && S_ISLNK(info.st_mode)) {
    bool outside = false;
    looked = stat_link_target(folder_fd, program_folder, name, info, outside);
    if (outside) {
      entry.leads_outside = true;
      entry.is_directory = S_ISDIR(info.st_mode);
      return;
    }
    dangling = !looked && errno == ENOENT;
  }
  if (looked) {
    entry.is_directory = S_ISDIR(info.st_mode);
    entry.is_special = !entry.is_directory && !S_ISREG(info.st_mode);
    if (S_ISREG(info.st_mode)) {
      entry.size = static_cast<std::uint64_t>(info.st_size);
      entry.modified = nanoseconds(info.st_mtim);
    }
    return;
  }
  const int error = errno;
  entry.is_directory = readdir_says_folder;
  if (dangling)
    entry.is_special = true;
  else
    entry.kind_error = error;
}

bool list_fat_folder(int folder_fd, int program_folder, std::vector<FoundEntry>& out) {
  auto names = read_fat_names(folder_fd);
  if (!names) return false;
  const FatCharsets charsets = fat_charsets(folder_fd);
  out.reserve(out.size() + names->size());
  for (const auto& fat : *names) {
    FoundEntry& entry = out.emplace_back();
    describe(folder_fd, program_folder, fat.name.c_str(), false, entry);
    // Every entry on FAT has an 8.3 name, also one that has no long name.
    if (auto stored = stored_short_name(fat.short_name, charsets))
      entry.alternate_name = std::move(*stored);
    else
      entry.alternate_name_inexact = true;
  }
  return true;
}

FileStamp stamp_of(const struct stat& info) {
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
                   nanoseconds(info.st_ctim)};
}

// How recent a change may be and still share its times with a later one,
// in nanoseconds: twice the step in which the file system of fd tells time
// (FAT's two seconds, also through FUSE, and exFAT's times are no finer;
// elsewhere the tick of the clock that the system stamps files with).
std::int64_t unsettled_time(int fd) {
  constexpr std::int64_t two_seconds = 2'000'000'000;
#if defined(__linux__)
  struct statfs volume;
  if (::fstatfs(fd, &volume) != 0 || volume.f_type == MSDOS_SUPER_MAGIC ||
      volume.f_type == EXFAT_SUPER_MAGIC || volume.f_type == FUSE_SUPER_MAGIC)
    return 2 * two_seconds;
  timespec tick;
  if (::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) return 2 * two_seconds;
  return 2 * std::max<std::int64_t>(nanoseconds(tick), 1'000'000);
#else
  (void)fd;
  return 2 * two_seconds;
#endif
}

FolderIdentity identity_of(const struct stat& info) {
  return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

bool rewind(int folder_fd) { return ::lseek(folder_fd, 0, SEEK_SET) == 0; }

// The entries of the open folder, read from its start (read_before: the
// descriptor has been read from, and is taken back there first). On FAT the
// driver gives every entry's true 8.3 name; elsewhere there is none.
// program_folder: the one whose links to elsewhere are not followed (-1:
// none). A failure names no path: the caller knows it.
Status list_open_folder(int fd, bool read_before, ShortNameSource names, int program_folder,
                        std::vector<FoundEntry>& out) {
  if (read_before && !rewind(fd)) return os_failure(Fault::unreadable, {}, errno);
  if (names == ShortNameSource::fat_driver) {
    if (list_fat_folder(fd, program_folder, out)) return {};
    // Wherever the refused read left the position.
    if (!rewind(fd)) return os_failure(Fault::unreadable, {}, errno);
  }
  return read_names(
      fd,
      [&](std::size_t count) {
        // Doubling, so that a folder of many batches is moved a few times, not once per batch.
        if (out.size() + count > out.capacity())
          out.reserve(std::max(out.size() + count, 2 * out.capacity()));
      },
      [&](const char* name, bool says_folder) {
        describe(fd, program_folder, name, says_folder, out.emplace_back());
      });
}

// The failure of the call that set errno just now, on path (native bytes).
Status os_errno_status(Fault fault, const std::string& path) {
  const OsError error = errno;
  return Status(fault, path, error);
}

// The listing's status, with the folder's path when it failed.
Status at_path(Status status, std::string_view folder) {
  if (status.ok()) return status;
  return Status(status.fault(), std::string(folder), status.os_error(), status.detail(),
                status.sub_fault());
}

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NONBLOCK;

// The open folder's entries as the system lists them, read afresh: what the
// volume reader checks a volume against.
std::optional<std::vector<FoundEntry>> listed_entries(int folder_fd) {
  UniqueFd fd(open_at_retrying(folder_fd, ".", FOLDER_FLAGS));
  std::vector<FoundEntry> out;
  if (!fd || !list_open_folder(fd.get(), false, ShortNameSource::none, -1, out))
    return std::nullopt;
  return out;
}

class PosixReadHandle : public ReadHandle {
 public:
  // on_fat: whether the file lives on FAT, when the opener knows.
  PosixReadHandle(int fd, std::optional<bool> on_fat) : fd_(fd), on_fat_(on_fat) {}

  Result<int> read_at(std::int64_t offset, void* buffer, int length) override {
    if (offset < 0 || length < 0) return Status(Fault::unreadable, {}, EINVAL);
    const std::int64_t got = read_at_fully(fd_.get(), buffer, length, offset);
    if (got < 0) return Status(Fault::unreadable, {}, static_cast<OsError>(-got));
    return static_cast<int>(got);
  }

  // One pread per offset and nothing else: no status is made for a read that
  // works, and read_at_fully takes over only where a pread fell short (a
  // signal, the file's end, an error).
  BytesFound find_bytes(std::span<const std::int64_t> offsets,
                        std::span<const std::uint8_t> bytes) override {
    assert(bytes.size() <= MAX_FOUND_BYTES);
    BytesFound found{offsets.size(), {}};
    std::uint8_t got[MAX_FOUND_BYTES];
    const auto length = static_cast<std::int64_t>(bytes.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const std::int64_t offset = offsets[i];
      std::int64_t read = offset < 0 ? -EINVAL : ::pread(fd_.get(), got, bytes.size(), offset);
      if (read != length && offset >= 0) read = read_at_fully(fd_.get(), got, length, offset);
      if (read < 0) {
        found.failure = Status(Fault::unreadable, {}, static_cast<OsError>(-read));
        continue;
      }
      bool same = read == length;
      for (std::size_t b = 0; same && b < bytes.size(); ++b) same = got[b] == bytes[b];
      if (same) {
        found.index = i;
        break;
      }
    }
    return found;
  }

  void will_read(std::int64_t offset, std::int64_t length) override {
    if (length <= 0) return;
#if defined(RWF_NOWAIT)
    // On every run but the first the bytes are in memory already, and asking
    // for them would cost more than the reads. The last byte stands for the
    // range: what the system has read ahead it has read from the front.
    char byte;
    iovec probe{&byte, 1};
    if (::preadv2(fd_.get(), &probe, 1, static_cast<off_t>(offset + length - 1), RWF_NOWAIT) == 1)
      return;
#endif
#if defined(POSIX_FADV_WILLNEED)
    ::posix_fadvise(fd_.get(), static_cast<off_t>(offset), static_cast<off_t>(length),
                    POSIX_FADV_WILLNEED);
#elif defined(F_RDADVISE)
    radvisory advice{static_cast<off_t>(offset), static_cast<int>(length)};
    ::fcntl(fd_.get(), F_RDADVISE, &advice);
#endif
  }

  // Read-ahead is dear on the FAT cards this program is for, where every
  // request counts; elsewhere the hint would cost a system call per image
  // and save nothing.
  void no_read_ahead() override {
    if (!on_fat_) on_fat_ = short_name_source(fd_.get()) == ShortNameSource::fat_driver;
#if defined(POSIX_FADV_RANDOM)
    if (*on_fat_) ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_RANDOM);
#endif
  }

  // Only a plain file has a size: a pipe or a device opened here is never
  // taken for a file to read whole.
  Result<std::int64_t> size() override {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0) return Status(Fault::unreadable, {}, errno);
    if (!S_ISREG(info.st_mode)) return Status(Fault::not_found);
    return static_cast<std::int64_t>(info.st_size);
  }

  Result<std::int64_t> modified() override {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0) return Status(Fault::unreadable, {}, errno);
    return nanoseconds(info.st_mtim);
  }

  // A file changed so recently that a change now could keep its times has
  // no stamp yet.
  std::optional<FileStamp> stamp() override {
    struct stat info;
    timespec now;
    if (::fstat(fd_.get(), &info) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
      return std::nullopt;
    if (nanoseconds(now) - nanoseconds(info.st_ctim) < unsettled_time(fd_.get()))
      return std::nullopt;
    return stamp_of(info);
  }

 private:
  UniqueFd fd_;
  std::optional<bool> on_fat_;
};

// The folder that holds path ("." for a bare name).
std::string parent_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The permission bits that a file made in place of name gets: those of the
// plain file there (through this program's own link only), never setuid,
// setgid or sticky; nothing when there is none.
std::optional<mode_t> file_mode(int folder, const std::string& name) {
  struct stat info;
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode) &&
      (!is_trusted_link(info) || ::fstatat(folder, name.c_str(), &info, 0) != 0))
    return std::nullopt;
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_mode & 0777;
}

// A new file at name in the folder, ours alone: what an earlier run left
// there goes first (a link itself, not what it points at), and the file is
// then created so that neither a file nor a link made meanwhile is ever
// opened instead. With mode, the file gets exactly those bits, whatever the
// umask says (a file system that keeps no permissions, as FAT, refuses them
// quietly).
int create_exclusively(int folder, const std::string& name, std::optional<mode_t> mode) {
  // What cannot be removed (a folder) stays, and its reason is the failure's.
  if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return -1;
  UniqueFd fd(open_at_retrying(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                               mode.value_or(0666)));
  if (fd && mode) ::fchmod(fd.get(), *mode);
  return fd.release();
}

// Everything written on the folder's file system so far made durable. A
// file system that journals its metadata keeps its changes in order, and
// the files were synced as they were written: the folder's fsync suffices.
// FAT keeps no journal: its directory and allocation blocks reach the card
// in any order unless the whole file system is written out, and so may any
// file system not known to journal.
void sync_descriptor(int folder, bool journaled) {
  ::fsync(folder);
#if defined(__linux__)
  if (!journaled) ::syncfs(folder);
#endif
}

// A rename or a new entry lives in the data of the folder that holds path.
void sync_parent_folder(const std::string& path) {
  UniqueFd parent(open_retrying(parent_of(path), O_RDONLY | O_DIRECTORY));
  if (parent) sync_descriptor(parent.get(), journals_metadata(parent.get()));
}

// The calls that write, on names in a folder (AT_FDCWD: on paths). Their
// failures name the name. A copy or a rename leaves its new entry to be
// synced by the caller.

Status write_new_file(int folder, const std::string& name, const std::uint8_t* data,
                      std::size_t size, std::optional<mode_t> mode) {
  UniqueFd fd(create_exclusively(folder, name, mode));
  if (!fd) {
    const OsError error = errno;
    return Status(Fault::not_written, name, error, std::string(NOT_CREATED), SubFault::not_created);
  }
  const bool written = write_all(fd.get(), data, size) && ::fsync(fd.get()) == 0;
  OsError error = written ? 0 : errno;
  const bool closed = fd.close();
  if (written && !closed) error = errno;
  if (written && closed) return {};
  ::unlinkat(folder, name.c_str(), 0);
  return Status(Fault::not_written, name, error, std::string(INCOMPLETE), SubFault::incomplete);
}

// The copy is made under a temporary name and renamed onto the target, so
// that the target is at every moment either its old version or a complete
// copy, also when the copy fails or the program is killed meanwhile.
// With held, a source that is still the version held was read from is
// written from its bytes.
Status copy_within(int folder, const std::string& source, const std::string& target,
                   const HeldFile* held = nullptr) {
  const std::string partial = target + ".tmp";
  bool untrusted = false;
  UniqueFd in(open_plain_file(folder, source, O_RDONLY, untrusted));
  if (untrusted)
    return Status(Fault::not_written, source, 0, std::string(UNTRUSTED_LINK),
                  SubFault::untrusted_link);
  if (!in) return os_errno_status(Fault::not_written, source);
  // Only a plain file is replaced: never a folder or a device.
  struct stat target_info;
  if (::fstatat(folder, target.c_str(), &target_info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(target_info.st_mode) && !S_ISLNK(target_info.st_mode))
    return Status(Fault::not_written, target, S_ISDIR(target_info.st_mode) ? EISDIR : EEXIST);
  struct stat source_info;
  if (::fstat(in.get(), &source_info) != 0) return os_errno_status(Fault::not_written, source);
  UniqueFd out(create_exclusively(folder, partial, source_info.st_mode & 0777));
  if (!out) return os_errno_status(Fault::not_written, partial);
  const bool in_hand = held != nullptr && stamp_of(source_info) == held->stamp;
  bool copied = (in_hand ? write_all(out.get(), held->bytes.data(), held->bytes.size())
                         : copy_bytes(in.get(), out.get())) &&
                ::fsync(out.get()) == 0;
  OsError error = copied ? 0 : errno;
  if (!out.close() && copied) {
    copied = false;
    error = errno;
  }
  if (copied && ::renameat(folder, partial.c_str(), folder, target.c_str()) == 0) return {};
  if (copied) error = errno;
  ::unlinkat(folder, partial.c_str(), 0);
  return Status(Fault::not_written, target, error);
}

Status rename_within(int folder, const std::string& from, const std::string& to) {
  if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0)
    return os_errno_status(Fault::not_written, to);
  return {};
}

// The lock lives with the folder's descriptor: closing it, or the end of
// the process, releases it.
class PosixFolderLock : public FolderLock {
 public:
  explicit PosixFolderLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;
};

// A failure names `folder`.
Result<std::unique_ptr<FolderLock>> lock_descriptor(UniqueFd fd, const std::string& folder,
                                                    int wait_ms) {
  if (!fd) {
    const OsError error = errno;
    return Status(is_not_found(error) ? Fault::not_found : Fault::unreadable, folder, error);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
      return std::unique_ptr<FolderLock>(std::make_unique<PosixFolderLock>(std::move(fd)));
    if (errno == EINTR) continue;
    if (const OsError error = errno; error != EWOULDBLOCK)
      return Status(is_not_found(error) ? Fault::not_found : Fault::unreadable, folder, error);
    if (std::chrono::steady_clock::now() >= deadline) return Status(Fault::busy, folder);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Every entry reached relative to the open folder (openat), so that the
// system walks no path from the root for each of them. On a FAT volume whose
// system shows no 8.3 names, a folder opened from its parent reads its
// entries on the volume from the parent's, without walking from the root.
class PosixFolderHandle : public FolderHandle {
 public:
  // program_folder: the one this folder was opened from; none for the
  // program folder itself. parent: the folder it was opened from, whose file
  // system it shares when it lies on the same device.
  PosixFolderHandle(int fd, std::shared_ptr<VolumeSources> sources,
                    std::shared_ptr<const UniqueFd> program_folder,
                    const PosixFolderHandle* parent = nullptr)
      : fd_(fd),
        program_folder_(program_folder ? std::move(program_folder)
                                       : std::make_shared<const UniqueFd>(::dup(fd))),
        sources_(std::move(sources)) {
    struct stat info;
    if (::fstat(fd, &info) == 0) identity_ = identity_of(info);
    names_ = parent != nullptr && parent->on_device_of(identity_) ? parent->names_
                                                                  : short_name_source(fd);
  }

  Status list_entries(std::vector<FoundEntry>& out) override {
    const std::size_t from = out.size();
    Status listed = list_open_folder(fd_.get(), read_before_, names_, program_folder_->get(), out);
    read_before_ = true;
    if (!listed && !is_cut_short(listed)) return listed;
    if (const OsError denied = search_denied(out, from); denied != 0) {
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
      return os_failure(Fault::unreadable, {}, denied);
    }
    if (names_ == ShortNameSource::volume) {
      // A volume folder is read once: listed again (after a write), the
      // folder is read afresh.
      if (!looked_up_ || listed_) {
        VolumeFolderLookup lookup =
            volume_folder_of(fd_.get(), *sources_, [&] { return listed_entries(fd_.get()); });
        on_volume_ = lookup.on_such_volume;
        volume_ = std::move(lookup.folder);
        looked_up_ = true;
      }
      if (on_volume_) add_volume_short_names(volume_.get(), out, from);
      listed_ = true;
    }
    return listed;
  }

  // One open and nothing else, as open_shared_read.
  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view name) override {
    Result<int> fd = open_inside(native_name(name), O_RDONLY | O_NONBLOCK);
    if (!fd) return fd.status();
    return std::unique_ptr<ReadHandle>(std::make_unique<PosixReadHandle>(*fd, on_fat()));
  }

  Status read_shared(std::string_view name, const std::function<void(ReadHandle&)>& read) override {
    Result<int> fd = open_inside(native_name(name), O_RDONLY | O_NONBLOCK);
    if (!fd) return fd.status();
    PosixReadHandle file(*fd, on_fat());
    read(file);
    return {};
  }

  Result<std::unique_ptr<ReadHandle>> open_trusted_read(std::string_view name) override {
    bool untrusted = false;
    const int fd = open_trusted(fd_.get(), native_name(name), O_RDONLY | O_NONBLOCK, untrusted);
    if (untrusted)
      return Status(Fault::unreadable, {}, 0, std::string(UNTRUSTED_LINK),
                    SubFault::untrusted_link);
    if (fd < 0) return os_failure(Fault::unreadable, {}, errno);
    return std::unique_ptr<ReadHandle>(std::make_unique<PosixReadHandle>(fd, on_fat()));
  }

  Result<std::unique_ptr<FolderHandle>> open_folder(std::string_view name) override {
    const std::string& bytes = native_name(name);
    Result<int> fd = open_inside(bytes, FOLDER_FLAGS);
    if (!fd) return fd.status();
    auto folder = std::make_unique<PosixFolderHandle>(*fd, sources_, program_folder_, this);
    // A folder on the same volume as this one needs no look-up of its own:
    // none when this one is on no such volume, else its entries read on
    // from this folder's (or, when they cannot be, looked up afresh).
    if (looked_up_ && folder->names_ == ShortNameSource::volume &&
        on_device_of(folder->identity_)) {
      if (!on_volume_) {
        folder->looked_up_ = true;
      } else if (volume_) {
        folder->volume_ = volume_subfolder(*volume_, bytes);
        folder->looked_up_ = folder->on_volume_ = folder->volume_ != nullptr;
      }
    }
    return std::unique_ptr<FolderHandle>(std::move(folder));
  }

  std::optional<FolderIdentity> identity() override { return identity_; }

  PathKind kind(std::string_view name) override {
    const std::string& bytes = native_name(name);
    struct stat info;
    if (::fstatat(fd_.get(), bytes.c_str(), &info, 0) == 0)
      return S_ISDIR(info.st_mode) ? PathKind::directory : PathKind::file;
    // A dangling link is there, as a file.
    return ::fstatat(fd_.get(), bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? PathKind::file
                                                                                : PathKind::missing;
  }

  Status write_file(std::string_view name, const std::uint8_t* data, std::size_t size,
                    std::string_view mode_of) override {
    const std::optional<mode_t> mode =
        mode_of.empty() ? std::nullopt : file_mode(fd_.get(), native(mode_of));
    return write_new_file(fd_.get(), native(name), data, size, mode);
  }

  Status copy_file(std::string_view from, std::string_view to) override {
    return copy_within(fd_.get(), native(from), native(to));
  }

  Status copy_held_file(std::string_view from, std::string_view to, const HeldFile& held) override {
    return copy_within(fd_.get(), native(from), native(to), &held);
  }

  Status rename_replace(std::string_view from, std::string_view to) override {
    return rename_within(fd_.get(), native(from), native(to));
  }

  void remove_file(std::string_view name) override {
    ::unlinkat(fd_.get(), native(name).c_str(), 0);
  }

  void sync() override {
    if (!journaled_) journaled_ = journals_metadata(fd_.get());
    sync_descriptor(fd_.get(), *journaled_);
  }

  // This folder itself is locked, however its path has changed meanwhile.
  Result<std::unique_ptr<FolderLock>> lock(std::string_view, int wait_ms) override {
    return lock_descriptor(UniqueFd(open_at_retrying(fd_.get(), ".", O_RDONLY | O_DIRECTORY)), {},
                           wait_ms);
  }

 private:
  // The entry's name in the system's bytes, in memory that serves every
  // entry of the folder.
  const std::string& native_name(std::string_view name) {
    name_bytes_.assign(name);
    return name_bytes_;
  }

  // name opened as flags ask; a link only where what it leads to lies in the
  // card. The descriptor, or why there is none.
  Result<int> open_inside(const std::string& name, int flags) {
    // A plain entry costs the one open; only a link is looked at.
    const int fd = open_at_retrying(fd_.get(), name, flags | O_NOFOLLOW);
    if (fd >= 0) return fd;
    const OsError refusal = errno;
    // A link opened as a folder is "not a folder".
    struct stat info;
    if ((!is_link_refusal(refusal) && refusal != ENOTDIR) ||
        ::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode))
      return os_failure(Fault::unreadable, {}, refusal);
    UniqueFd followed(open_at_retrying(fd_.get(), name, flags));
    if (!followed) return os_failure(Fault::unreadable, {}, errno);
    if (!lies_inside(followed.get(), program_folder_->get()))
      return Status(Fault::unreadable, {}, 0, std::string(LEADS_OUTSIDE), SubFault::leads_outside);
    return followed.release();
  }

  bool on_fat() const { return names_ == ShortNameSource::fat_driver; }

  // Opened without search permission, a folder lists its names and tells
  // nothing of them: it cannot be read. Any entry that could be looked up
  // says that it can; where none does, the folder is asked. Why not, or 0.
  OsError search_denied(const std::vector<FoundEntry>& listed, std::size_t from) const {
    for (std::size_t i = from; i < listed.size(); ++i)
      if (listed[i].kind_error != EACCES) return 0;
    const UniqueFd itself(open_at_retrying(fd_.get(), ".", FOLDER_FLAGS));
    return itself ? 0 : errno;
  }

  // Whether a folder of that identity lies on this folder's device.
  bool on_device_of(const std::optional<FolderIdentity>& other) const {
    return identity_ && other && identity_->volume == other->volume;
  }

  UniqueFd fd_;
  std::shared_ptr<const UniqueFd> program_folder_;
  std::shared_ptr<VolumeSources> sources_;
  std::optional<FolderIdentity> identity_;  // as the folder was opened
  ShortNameSource names_;
  bool read_before_ = false;
  bool looked_up_ = false;
  bool listed_ = false;
  bool on_volume_ = false;
  std::shared_ptr<VolumeFolder> volume_;
  std::string name_bytes_;
  std::optional<bool> journaled_;  // asked at the first sync
};

class PosixFileSystem : public FileSystem {
 public:
  Status list_entries(std::string_view folder, std::vector<FoundEntry>& out) override {
    UniqueFd fd(open_retrying(native(folder), FOLDER_FLAGS));
    if (!fd) return os_failure(Fault::unreadable, folder, errno);
    const ShortNameSource names = short_name_source(fd.get());
    std::optional<VolumeFolderLookup> lookup;
    if (names == ShortNameSource::volume)
      lookup = volume_folder_of(fd.get(), *sources_, [&] { return listed_entries(fd.get()); });
    const std::size_t from = out.size();
    Status listed = list_open_folder(fd.get(), false, names, -1, out);
    if (!listed && !is_cut_short(listed)) return at_path(std::move(listed), folder);
    if (lookup && lookup->on_such_volume) add_volume_short_names(lookup->folder.get(), out, from);
    return at_path(std::move(listed), folder);
  }

  Status check_short_names(std::string_view folder) override {
    UniqueFd fd(open_retrying(native(folder), FOLDER_FLAGS));
    if (!fd) return {};
    const ShortNameSource names = short_name_source(fd.get());
    if (names == ShortNameSource::fat_driver) return converters_status(fat_charsets(fd.get()));
    if (names != ShortNameSource::volume) return {};
    const VolumeFolderLookup lookup =
        volume_folder_of(fd.get(), *sources_, [&] { return listed_entries(fd.get()); });
    if (!lookup.on_such_volume) return {};
    if (lookup.folder) return {};
    return Status(Fault::unreadable, lookup.source, lookup.failure.os_error(),
                  lookup.failure.detail(), lookup.failure.sub_fault());
  }

  Result<std::unique_ptr<FolderHandle>> open_folder(std::string_view path) override {
    const int fd = open_retrying(native(path), FOLDER_FLAGS);
    if (fd < 0) return os_failure(Fault::unreadable, path, errno);
    return std::unique_ptr<FolderHandle>(
        std::make_unique<PosixFolderHandle>(fd, sources_, nullptr));
  }

  PathKind path_kind(std::string_view path) override {
    const std::string p = native(path);
    struct stat info;
    if (::stat(p.c_str(), &info) == 0)
      return S_ISDIR(info.st_mode) ? PathKind::directory : PathKind::file;
    // A dangling link is there, as a file.
    return ::lstat(p.c_str(), &info) == 0 ? PathKind::file : PathKind::missing;
  }

  std::optional<FolderIdentity> folder_identity(std::string_view path) override {
    struct stat info;
    if (::stat(native(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return identity_of(info);
  }

  std::optional<FolderVolume> folder_volume(std::string_view path) override {
    UniqueFd fd(open_retrying(native(path), FOLDER_FLAGS));
    if (!fd) return std::nullopt;
    return folder_volume_of(fd.get());
  }

  // One open and nothing else: the scan opens every image, so a check here
  // would cost as much again as the open. Opened without blocking, a pipe
  // cannot hang the open; size() refuses what is no plain file.
  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view path) override {
    const int fd = open_retrying(native(path), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return os_failure(Fault::unreadable, path, errno);
    return std::unique_ptr<ReadHandle>(std::make_unique<PosixReadHandle>(fd, std::nullopt));
  }

  Status write_file(std::string_view path, const std::uint8_t* data, std::size_t size,
                    std::string_view mode_of) override {
    const std::optional<mode_t> mode =
        mode_of.empty() ? std::nullopt : file_mode(AT_FDCWD, native(mode_of));
    return write_new_file(AT_FDCWD, native(path), data, size, mode);
  }

  Status copy_file(std::string_view from, std::string_view to) override {
    const std::string target = native(to);
    Status copied = copy_within(AT_FDCWD, native(from), target);
    if (copied) sync_parent_folder(target);
    return copied;
  }

  // The rename happened whatever the sync gives.
  Status rename_replace(std::string_view from, std::string_view to) override {
    const std::string target = native(to);
    Status renamed = rename_within(AT_FDCWD, native(from), target);
    if (renamed) sync_parent_folder(target);
    return renamed;
  }

  void remove_file(std::string_view path) override { ::unlink(native(path).c_str()); }

  void sync_folder(std::string_view folder) override {
    UniqueFd fd(open_retrying(native(folder), O_RDONLY | O_DIRECTORY));
    if (fd) sync_descriptor(fd.get(), journals_metadata(fd.get()));
  }

  Result<std::unique_ptr<FolderLock>> lock_folder(std::string_view folder, std::string_view,
                                                  int wait_ms) override {
    return lock_descriptor(UniqueFd(open_retrying(native(folder), O_RDONLY | O_DIRECTORY)),
                           std::string(folder), wait_ms);
  }

 private:
  // One for the file system: a source is opened once in a run.
  std::shared_ptr<VolumeSources> sources_ = std::make_shared<VolumeSources>();
};

}  // namespace

FileSystem& os_file_system() {
  static PosixFileSystem instance;
  return instance;
}

bool is_path_separator(char c) { return c == '/'; }

bool is_relative_path(std::string_view path) { return path.empty() || path.front() != '/'; }

char native_separator() { return '/'; }

bool is_not_found(OsError error) { return error == ENOENT || error == ENOTDIR; }

std::string os_error_text(OsError error) { return error == 0 ? "" : std::strerror(error); }

bool is_access_denied(OsError error) { return error == EACCES || error == EPERM; }

bool paths_fold_case() {
#ifdef __APPLE__
  return true;  // the default volumes of macOS ignore letter case
#else
  return false;
#endif
}

void to_native_separators(std::string&) {}

std::string current_directory() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string make_absolute(std::string_view path) {
  const bool relative = path.empty() || path.front() != '/';
  const std::string base = relative ? current_directory() : "";
  // Without a current folder there is nothing to resolve against.
  if (relative && base.empty()) return std::string(path);
  std::vector<std::string_view> parts;
  for (const std::string_view text : {std::string_view(base), path}) {
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t slash = std::min(text.find('/', start), text.size());
      const std::string_view part = text.substr(start, slash - start);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = slash + 1;
    }
  }
  std::string result;
  for (const auto part : parts) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

std::size_t name_to_ansi(std::string_view name, char replacement, char* out, std::size_t capacity) {
  // Windows-1252 stands in for the ANSI code page of a Western European
  // Windows; a byte that is no UTF-8 has no form there.
  return utf8_to_cp1252(name, replacement, out, capacity);
}

std::string ansi_to_name(std::string_view bytes) { return cp1252_to_utf8(bytes); }

}  // namespace quorbel
