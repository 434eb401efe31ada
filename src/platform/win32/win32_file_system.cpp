// The OS layer on Windows: the wide-character Win32 calls, every path (UTF-8
// in the core) made UTF-16 here, in the extended-length form once it is too
// long for the plain one.
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>
#include <vector>

#include "common/text_encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/win32/long_path.h"
#include "platform/win32/oem_names.h"

namespace quorbel {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

const char16_t* as_char16(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() {
    if (*this) CloseHandle(handle_);
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes now, for callers that must know whether closing worked.
  bool close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

class FindCloser {
 public:
  explicit FindCloser(HANDLE find) : find_(find) {}
  ~FindCloser() { FindClose(find_); }
  FindCloser(const FindCloser&) = delete;
  FindCloser& operator=(const FindCloser&) = delete;

 private:
  HANDLE find_;
};

FoundEntry found_entry(const WIN32_FIND_DATAW& data) {
  FoundEntry entry;
  entry.long_name = utf8_of(data.cFileName);
  if (auto stored = oem_bytes(as_char16(data.cAlternateFileName)))
    entry.alternate_name = std::move(*stored);
  else
    entry.alternate_name_inexact = true;
  entry.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (!entry.is_directory) {
    // 100-nanosecond steps since 1601.
    constexpr std::int64_t STEPS_FROM_1601_TO_1970 = 116444736000000000;
    const auto steps = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
    entry.modified = (steps - STEPS_FROM_1601_TO_1970) * 100;
  }
  return entry;
}

bool is_dot_or_dot_dot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

OsError last_error() { return static_cast<OsError>(GetLastError()); }

DWORD attributes_of(std::string_view path) { return GetFileAttributesW(win32_path(path).c_str()); }

// Calls a Win32 function of the form f(capacity, buffer) -> length until the
// buffer is large enough; empty when it fails.
template <typename Call>
std::u16string grown_string(Call call) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = call(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) return std::u16string(as_char16(buffer.data()), length);
    buffer.resize(length + 1);
  }
}

FolderIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return FolderIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool is_reparse_point(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The open file's path as the system resolves it (links followed); empty
// when it does not tell.
std::u16string final_path(HANDLE file) {
  return grown_string([&](DWORD capacity, wchar_t* buffer) {
    return GetFinalPathNameByHandleW(file, buffer, capacity, FILE_NAME_NORMALIZED);
  });
}

// Whether the open file lies in the program folder or below it; where the
// system cannot tell, nothing does.
bool lies_inside(HANDLE file, HANDLE program_folder) {
  const std::u16string place = final_path(file);
  std::u16string root = final_path(program_folder);
  if (place.empty() || root.empty()) return false;
  if (root.back() != u'\\' && root.back() != u'/') root.push_back(u'\\');
  return equals_ignoring_ascii_case(place + u"\\", root) ||
         (place.size() > root.size() &&
          equals_ignoring_ascii_case(place.substr(0, root.size()), root));
}

class Win32ReadHandle : public ReadHandle {
 public:
  explicit Win32ReadHandle(HANDLE file) : file_(file) {}

  Result<int> read_at(std::int64_t offset, void* buffer, int length) override {
    if (length < 0) return Status(Fault::unreadable, {}, ERROR_INVALID_PARAMETER);
    LARGE_INTEGER position;
    position.QuadPart = offset;
    DWORD got = 0;
    if (!SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN) ||
        !ReadFile(file_.get(), buffer, static_cast<DWORD>(length), &got, nullptr))
      return Status(Fault::unreadable, {}, last_error());
    return static_cast<int>(got);
  }

  Result<std::int64_t> size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_.get(), &size)) return Status(Fault::unreadable, {}, last_error());
    return static_cast<std::int64_t>(size.QuadPart);
  }

  Result<std::int64_t> modified() override {
    FILETIME written;
    if (!GetFileTime(file_.get(), nullptr, nullptr, &written))
      return Status(Fault::unreadable, {}, last_error());
    // Counted in 100-nanosecond steps.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) |
                                     written.dwLowDateTime) *
           100;
  }

 private:
  UniqueHandle file_;
};

// The lock is the named object's life: it ends when its last handle closes,
// which the system does for a program that dies.
struct Win32FolderLock : FolderLock {
  explicit Win32FolderLock(HANDLE object) : handle(object) {}
  UniqueHandle handle;
};

class Win32FileSystem : public FileSystem {
 public:
  Status list_entries(std::string_view folder, std::vector<FoundEntry>& out) override {
    return list_entries_in(folder, nullptr, out);
  }

  // As list_entries; with program_folder, a link that leads outside it is not followed.
  Status list_entries_in(std::string_view folder, HANDLE program_folder,
                         std::vector<FoundEntry>& out) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(win32_path(join_path(folder, "*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
      const OsError reason = last_error();
      // A drive's root holds no "." or "..": when empty it has no first entry.
      if (reason == ERROR_FILE_NOT_FOUND && path_kind(folder) == PathKind::directory) return {};
      return os_failure(Fault::unreadable, folder, reason);
    }
    FindCloser closer(find);
    // An error after the first entry ends the listing like its end.
    do {
      if (is_dot_or_dot_dot(data.cFileName)) continue;
      out.push_back(found_entry(data));
      if (program_folder != nullptr && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
          !leads_inside(join_path(folder, out.back().long_name), program_folder)) {
        out.back().leads_outside = true;
        out.back().size = 0;
      }
    } while (FindNextFileW(find, &data));
    if (const OsError reason = last_error(); reason != ERROR_NO_MORE_FILES)
      return Status(Fault::unreadable, std::string(folder), reason, std::string(CUT_SHORT),
                    SubFault::cut_short);
    return {};
  }

  PathKind path_kind(std::string_view path) override {
    const DWORD attributes = attributes_of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::directory : PathKind::file;
  }

  std::optional<FolderIdentity> folder_identity(std::string_view path) override {
    // Backup semantics let CreateFileW open a folder; links are followed.
    UniqueHandle folder(CreateFileW(win32_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!folder || !GetFileInformationByHandle(folder.get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    return identity_of(info);
  }

  // NTFS keeps 8.3 names unless they are switched off for the volume, which
  // no flag of the volume tells; the entries without one show it.
  std::optional<FolderVolume> folder_volume(std::string_view path) override {
    const std::wstring folder = win32_path(path);
    if (attributes_of(path) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    std::vector<wchar_t> root(folder.size() + 2);
    if (!GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size())))
      return std::nullopt;
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.data(), nullptr, 0, nullptr, nullptr, nullptr, name,
                               MAX_PATH + 1))
      return std::nullopt;
    FolderVolume volume;
    volume.file_system = utf8_of(name);
    volume.mount_point = utf8_of(root.data());
    volume.fat = volume.file_system == "FAT" || volume.file_system == "FAT32" ||
                 volume.file_system == "FAT12" || volume.file_system == "FAT16";
    volume.gives_short_names = volume.fat || volume.file_system == "NTFS";
    return volume;
  }

  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view path) override {
    const HANDLE file =
        CreateFileW(win32_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return os_failure(Fault::unreadable, path, last_error());
    return std::unique_ptr<ReadHandle>(std::make_unique<Win32ReadHandle>(file));
  }

  Result<std::unique_ptr<FolderHandle>> open_folder(std::string_view path) override;

  // What lies at path opened as asked, but a link (a reparse point) only
  // where what it leads to lies in program_folder: the handle, or why there is none.
  // flags: those of a folder or none.
  Result<HANDLE> open_inside(std::string_view path, DWORD access, DWORD flags,
                             HANDLE program_folder) {
    const std::wstring name = win32_path(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    UniqueHandle entry(CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                                   flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry) return os_failure(Fault::unreadable, {}, last_error());
    if (!is_reparse_point(entry.get())) return entry.release();
    entry.close();
    UniqueHandle followed(
        CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!followed) return os_failure(Fault::unreadable, {}, last_error());
    if (!lies_inside(followed.get(), program_folder))
      return Status(Fault::unreadable, {}, 0, std::string(LEADS_OUTSIDE), SubFault::leads_outside);
    return followed.release();
  }

  bool leads_inside(std::string_view path, HANDLE program_folder) {
    const Result<HANDLE> opened =
        open_inside(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS, program_folder);
    if (opened) CloseHandle(*opened);
    return opened.ok() || opened.status().sub_fault() != SubFault::leads_outside;
  }

  // CREATE_NEW never opens what is there already, a link included, so the
  // file written is the one made here.
  Status write_file(std::string_view path, const std::uint8_t* data, std::size_t size,
                    std::string_view) override {
    const std::wstring name = win32_path(path);
    DeleteFileW(name.c_str());
    UniqueHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const OsError error = last_error();
      return Status(Fault::not_written, std::string(path), error, std::string(NOT_CREATED),
                    SubFault::not_created);
    }
    bool written = true;
    while (written && size > 0) {
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD done = 0;
      written = WriteFile(file.get(), data, piece, &done, nullptr) && done == piece;
      data += done;
      size -= done;
    }
    // WriteFile only hands the bytes to the system; this puts them on the disk.
    written = written && FlushFileBuffers(file.get());
    const OsError error = written ? 0 : last_error();
    const bool closed = file.close();
    if (written && closed) return {};
    const OsError reason = written ? last_error() : error;
    DeleteFileW(name.c_str());
    return Status(Fault::not_written, std::string(path), reason, std::string(INCOMPLETE),
                  SubFault::incomplete);
  }

  // The copy is made under a temporary name and renamed onto the target, so
  // that the target is at every moment either its old version or a complete
  // copy, also when the copy fails or the program is killed meanwhile.
  Status copy_file(std::string_view from, std::string_view to) override {
    const std::wstring target = win32_path(to);
    const std::wstring partial = win32_path(std::string(to) + ".tmp");
    DeleteFileW(partial.c_str());
    if (CopyFileW(win32_path(from).c_str(), partial.c_str(), TRUE) &&
        MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
      return {};
    const OsError error = last_error();
    DeleteFileW(partial.c_str());
    return Status(Fault::not_written, std::string(to), error);
  }

  Status rename_replace(std::string_view from, std::string_view to) override {
    const std::wstring target = win32_path(to);
    if (!MoveFileExW(win32_path(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      const OsError error = last_error();
      return Status(Fault::not_written, std::string(to), error);
    }
    // Flushing the renamed file also writes its directory entry and, on FAT,
    // the allocation table. The rename happened whatever this gives.
    UniqueHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) FlushFileBuffers(file.get());
    return {};
  }

  void remove_file(std::string_view path) override { DeleteFileW(win32_path(path).c_str()); }

  // Windows lets only an administrator flush a volume; a folder's handle
  // flushes what the file system keeps of it, where it can.
  void sync_folder(std::string_view folder) override {
    UniqueHandle handle(CreateFileW(win32_path(folder).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle) FlushFileBuffers(handle.get());
  }

  // A folder cannot be locked with LockFileEx. The lock is a mutex in the
  // machine's Global namespace, which every account, session and service
  // shares (a standard user may make a mutex there, unlike a file mapping),
  // named after the folder's volume serial and file index, so that every path
  // to the folder (two drive letters, a short and a long name) meets it and
  // the card holds nothing of it. The program that made the object holds the
  // lock; finding it made, or made by an account whose objects this one may
  // not open, or its name taken by an object of another kind, is finding it
  // held.
  Result<std::unique_ptr<FolderLock>> lock_folder(std::string_view folder,
                                                  std::string_view lock_name,
                                                  int wait_ms) override {
    const std::optional<FolderIdentity> identity = folder_identity(folder);
    if (!identity) return os_failure(Fault::unreadable, folder, last_error());
    return lock_identity(*identity, lock_name, wait_ms, folder);
  }

  // The lock of the folder of that identity; failures name `folder`.
  Result<std::unique_ptr<FolderLock>> lock_identity(const FolderIdentity& identity,
                                                    std::string_view lock_name, int wait_ms,
                                                    std::string_view folder) {
    wchar_t key[64];
    std::swprintf(key, 64, L"-%llx-%llx", static_cast<unsigned long long>(identity.volume),
                  static_cast<unsigned long long>(identity.index));
    const std::wstring name = L"Global\\" + wide_of(lock_name) + key;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait_ms);
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      const HANDLE object = CreateMutexExW(nullptr, name.c_str(), 0, SYNCHRONIZE);
      const OsError error = last_error();
      auto lock = std::make_unique<Win32FolderLock>(object);
      if (lock->handle && error != ERROR_ALREADY_EXISTS)
        return std::unique_ptr<FolderLock>(std::move(lock));
      if (!lock->handle && error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_HANDLE)
        return os_failure(Fault::unreadable, folder, error);
      if (GetTickCount64() >= deadline) return Status(Fault::busy, std::string(folder));
      // Kept open, this handle would keep the object alive after its maker goes.
      lock.reset();
      Sleep(50);
    }
  }
};

// The folder is held open without letting others delete or rename it, so
// that its path keeps leading to it (also its parents' paths, which the
// system does not let change above a folder held open); the calls by path
// below still check that the path leads to the folder opened before they
// change anything. Links (reparse points) are followed only where they lead
// inside the program folder, and the program folder's own files are read
// through none.
class Win32FolderHandle : public FolderHandle {
 public:
  // program_folder: the one this folder was opened from; null for the
  // program folder itself.
  Win32FolderHandle(Win32FileSystem& fs, std::string path, HANDLE folder,
                    std::shared_ptr<const UniqueHandle> program_folder)
      : fs_(fs),
        path_(std::move(path)),
        folder_(std::make_shared<const UniqueHandle>(folder)),
        program_folder_(program_folder ? std::move(program_folder) : folder_) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(folder, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      identity_ = identity_of(info);
  }

  Status list_entries(std::vector<FoundEntry>& out) override {
    if (!still_here()) return Status(Fault::unreadable, {}, 0, std::string(FOLDER_REPLACED));
    return fs_.list_entries_in(path_, program_folder_->get(), out);
  }

  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view name) override {
    Result<HANDLE> file = fs_.open_inside(at(name), GENERIC_READ, 0, program_folder_->get());
    if (!file) return file.status();
    return std::unique_ptr<ReadHandle>(std::make_unique<Win32ReadHandle>(*file));
  }

  Status read_shared(std::string_view name, const std::function<void(ReadHandle&)>& read) override {
    Result<HANDLE> file = fs_.open_inside(at(name), GENERIC_READ, 0, program_folder_->get());
    if (!file) return file.status();
    Win32ReadHandle handle(*file);
    read(handle);
    return {};
  }

  Result<std::unique_ptr<ReadHandle>> open_trusted_read(std::string_view name) override {
    UniqueHandle file(CreateFileW(win32_path(at(name)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return os_failure(Fault::unreadable, {}, last_error());
    if (is_reparse_point(file.get()))
      return Status(Fault::unreadable, {}, 0, std::string(UNTRUSTED_LINK),
                    SubFault::untrusted_link);
    return std::unique_ptr<ReadHandle>(std::make_unique<Win32ReadHandle>(file.release()));
  }

  Result<std::unique_ptr<FolderHandle>> open_folder(std::string_view name) override {
    if (!still_here()) return Status(Fault::unreadable, {}, 0, std::string(FOLDER_REPLACED));
    const std::string path = at(name);
    Result<HANDLE> folder = fs_.open_inside(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS,
                                            program_folder_->get());
    if (!folder) return folder.status();
    return std::unique_ptr<FolderHandle>(
        std::make_unique<Win32FolderHandle>(fs_, path, *folder, program_folder_));
  }

  std::optional<FolderIdentity> identity() override { return identity_; }

  PathKind kind(std::string_view name) override { return fs_.path_kind(at(name)); }

  Status write_file(std::string_view name, const std::uint8_t* data, std::size_t size,
                    std::string_view mode_of) override {
    if (!still_here()) return replaced();
    return fs_.write_file(at(name), data, size, mode_of);
  }

  Status copy_file(std::string_view from, std::string_view to) override {
    if (!still_here()) return replaced();
    if (const auto source = open_trusted_read(from);
        !source && source.status().sub_fault() == SubFault::untrusted_link)
      return Status(Fault::not_written, std::string(from), 0, std::string(UNTRUSTED_LINK),
                    SubFault::untrusted_link);
    return fs_.copy_file(at(from), at(to));
  }

  Status rename_replace(std::string_view from, std::string_view to) override {
    if (!still_here()) return replaced();
    return fs_.rename_replace(at(from), at(to));
  }

  void remove_file(std::string_view name) override {
    if (still_here()) fs_.remove_file(at(name));
  }

  void sync() override {
    if (still_here()) fs_.sync_folder(path_);
  }

  Result<std::unique_ptr<FolderLock>> lock(std::string_view lock_name, int wait_ms) override {
    if (!identity_) return Status(Fault::unreadable, std::string(path_));
    return fs_.lock_identity(*identity_, lock_name, wait_ms, path_);
  }

 private:
  std::string at(std::string_view name) const { return join_path(path_, name); }

  // Whether the path still leads to the folder opened.
  bool still_here() { return identity_ && fs_.folder_identity(path_) == identity_; }
  static Status replaced() {
    return Status(Fault::not_written, {}, 0, std::string(FOLDER_REPLACED));
  }

  Win32FileSystem& fs_;
  std::string path_;
  std::shared_ptr<const UniqueHandle> folder_;
  std::shared_ptr<const UniqueHandle> program_folder_;
  std::optional<FolderIdentity> identity_;
};

// Neither deleted nor renamed by others while it is open; links followed.
Result<std::unique_ptr<FolderHandle>> Win32FileSystem::open_folder(std::string_view path) {
  const HANDLE folder = CreateFileW(win32_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return os_failure(Fault::unreadable, path, last_error());
  auto handle = std::make_unique<Win32FolderHandle>(*this, std::string(path), folder, nullptr);
  if (!handle->identity()) return Status(Fault::not_found, std::string(path));
  return std::unique_ptr<FolderHandle>(std::move(handle));
}

}  // namespace

FileSystem& os_file_system() {
  static Win32FileSystem instance;
  return instance;
}

bool is_path_separator(char c) { return c == '\\' || c == '/'; }

// "\dir" and "C:dir" count as absolute: neither is taken from the current
// directory alone.
bool is_relative_path(std::string_view path) {
  return !(!path.empty() && is_path_separator(path.front())) &&
         !(path.size() > 1 && path[1] == ':');
}

char native_separator() { return '\\'; }

bool is_not_found(OsError error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string os_error_text(OsError error) {
  if (error == 0) return {};
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string words = length == 0 ? u"" : as_char16(text);
  LocalFree(text);
  // The system's texts end in a full stop and a line break.
  while (!words.empty() && (words.back() == u'\r' || words.back() == u'\n' ||
                            words.back() == u'.' || words.back() == u' '))
    words.pop_back();
  if (words.empty()) return "error " + std::to_string(error);
  return wide_to_utf8(words);
}

bool is_access_denied(OsError error) { return error == ERROR_ACCESS_DENIED; }

bool paths_fold_case() { return true; }

void to_native_separators(std::string& path) {
  for (char& c : path)
    if (c == '/') c = '\\';
}

std::string current_directory() {
  const std::u16string here = grown_string(
      [](DWORD capacity, wchar_t* buffer) { return GetCurrentDirectoryW(capacity, buffer); });
  return utf8_of(std::wstring_view(reinterpret_cast<const wchar_t*>(here.data()), here.size()));
}

std::string make_absolute(std::string_view path) {
  if (path.empty()) return current_directory();
  const std::wstring wide = wide_of(path);
  std::u16string full = grown_string([&](DWORD capacity, wchar_t* buffer) {
    return GetFullPathNameW(wide.c_str(), capacity, buffer, nullptr);
  });
  if (full.empty()) return std::string(path);
  return utf8_of(std::wstring_view(reinterpret_cast<const wchar_t*>(full.data()), full.size()));
}

std::size_t name_to_ansi(std::string_view name, char replacement, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  const std::wstring text = wide_of(name);
  const wchar_t* wide = text.data();
  // UTF-8 as the ANSI code page takes no replacement character of its own.
  const char fallback[2] = {replacement, '\0'};
  const char* default_char = GetACP() == CP_UTF8 ? nullptr : fallback;
  const int room = static_cast<int>(capacity - 1);
  int length = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), nullptr, 0,
                                   default_char, nullptr);
  if (length <= room) {
    length = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), out, room,
                                 default_char, nullptr);
  } else {
    // Too long: whole characters only, so that a multi-byte character is
    // never cut in two.
    length = 0;
    for (std::size_t i = 0; i < text.size();) {
      const int units =
          (IS_HIGH_SURROGATE(wide[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(wide[i + 1])) ? 2
                                                                                               : 1;
      char piece[8];
      const int n = WideCharToMultiByte(CP_ACP, 0, wide + i, units, piece, sizeof piece,
                                        default_char, nullptr);
      if (n <= 0 || length + n > room) break;
      std::memcpy(out + length, piece, static_cast<std::size_t>(n));
      length += n;
      i += static_cast<std::size_t>(units);
    }
  }
  length = std::max(length, 0);
  out[length] = '\0';
  return static_cast<std::size_t>(length);
}

std::string ansi_to_name(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // A byte sequence that the code page does not define gives nothing rather
  // than a replacement character that two names could share.
  const int length =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
  return utf8_of(wide);
}

}  // namespace quorbel
