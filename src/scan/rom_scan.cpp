#include "scan/rom_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "common/text_encoding.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

// Every relative path of the scan is formed in a buffer of this size and cut.
constexpr std::size_t SCAN_PATH_BUFFER = 1100;
// The list file keeps an 8.3 path in 32 bytes with its NUL.
constexpr std::size_t MAX_SHORT_PATH = sizeof(RomEntry::short_path) - 1;
// cancel_check drains the window's message queue, so it is asked only before
// every 64th record.
constexpr int CANCEL_PACING_MASK = 63;

// The launcher looks for "AB" at these offsets of any image, and of larger
// images at every 8 KiB boundary of the first MiB.
constexpr std::int64_t FIXED_SIGNATURE_OFFSETS[] = {0, 16384, 32768};
constexpr std::uint64_t SMALL_IMAGE_LIMIT = 32768;
constexpr std::uint64_t SIGNATURE_SEARCH_LIMIT = 1048576;
constexpr std::int64_t SIGNATURE_STEP = 8192;

constexpr std::size_t MAX_DISPLAY_NAME = 95;
constexpr std::uint64_t MAX_SIZE_KIB = 65535;

// prefix, "\" unless the prefix is empty, then name; cut to the buffer.
const char* join_relative(char (&out)[SCAN_PATH_BUFFER], const char* prefix, const char* name) {
  out[0] = '\0';
  append_bounded(out, prefix);
  if (prefix[0] != '\0') append_bounded(out, "\\");
  append_bounded(out, name);
  return out;
}

bool is_system_folder(std::string_view name) {
  return equals_ignoring_ascii_case(name, "System Volume Information") ||
         equals_ignoring_ascii_case(name, "$RECYCLE.BIN") ||
         equals_ignoring_ascii_case(name, "lost+found");
}

bool has_rom_extension(const char* long_name) {
  const char* dot = std::strrchr(long_name, '.');
  return dot != nullptr && equals_ignoring_ascii_case(dot, ".rom");
}

// Reads through one handle, opened at the first read; a failed open is tried
// again at the next read, as if every read opened the file anew.
class SignatureReader {
 public:
  SignatureReader(FileSystem& fs, std::u16string_view path) : fs_(fs), path_(path) {}
  // Whether the file is open, after one more try when it is not.
  bool open() {
    if (!file_) file_ = fs_.open_shared_read(path_);
    return file_ != nullptr;
  }
  int read(std::int64_t offset, void* buffer, int length) {
    return open() ? file_->read_at(offset, buffer, length) : -1;
  }
  void will_read(std::int64_t offset, std::int64_t length) { file_->will_read(offset, length); }

 private:
  FileSystem& fs_;
  std::u16string_view path_;
  std::unique_ptr<ReadHandle> file_;
};

bool has_signature_at(SignatureReader& file, std::int64_t offset) {
  std::uint8_t two[2];
  return file.read(offset, two, 2) == 2 && two[0] == 'A' && two[1] == 'B';
}

bool has_signature(ScanContext& context, const DirEntry& entry) {
  SignatureReader file(*context.fs, entry.full_path);
  const std::uint64_t size = entry.size;
  for (std::int64_t offset : FIXED_SIGNATURE_OFFSETS)
    if (size >= static_cast<std::uint64_t>(offset) + 2 && has_signature_at(file, offset))
      return true;
  if (size <= SMALL_IMAGE_LIMIT) return false;
  // Only the two bytes at each boundary can match, so only they are read:
  // reading the whole first MiB would copy 4096 times as much. The search
  // stands for one read of the block, so it makes one try to open the file.
  if (!file.open()) return false;
  const auto length = static_cast<std::int64_t>(std::min(size, SIGNATURE_SEARCH_LIMIT));
  // Reads this far apart defeat the system's read-ahead: from a cold card they
  // would cost twice the one large read, so the whole range is asked for first.
  file.will_read(SIGNATURE_STEP, length - SIGNATURE_STEP);
  for (std::int64_t p = SIGNATURE_STEP; p + 2 <= length; p += SIGNATURE_STEP)
    if (has_signature_at(file, p)) return true;
  return false;
}

// The long name, or when it is longer than 95 bytes its first bytes and its
// extension, 95 bytes in all.
void set_display_name(RomEntry& rom, std::string_view long_name) {
  if (long_name.size() <= MAX_DISPLAY_NAME) {
    std::memcpy(rom.display_name, long_name.data(), long_name.size());
    return;
  }
  // Only ".rom" files get here, so the extension is four bytes.
  const std::string_view extension = long_name.substr(long_name.rfind('.'));
  const std::size_t kept = MAX_DISPLAY_NAME - extension.size();
  std::memcpy(rom.display_name, long_name.data(), kept);
  std::memcpy(rom.display_name + kept, extension.data(), extension.size());
}

int size_in_kib(std::uint64_t size) {
  const std::uint64_t kib = size / 1024 + (size % 1024 != 0 ? 1 : 0);
  return static_cast<int>(std::min(kib, MAX_SIZE_KIB));
}

// The long path names the record in messages only, so it is formed only for them.
void scan_file(ScanContext& context, const LogSink& log, const DirEntry& entry,
               const char* short_prefix, const char* long_prefix) {
  if (!has_rom_extension(entry.long_name)) return;
  char long_path[SCAN_PATH_BUFFER];
  auto named = [&] { return join_relative(long_path, long_prefix, entry.long_name); };
  if (entry.short_name[0] == '\0') {
    ++context.rejected_count;
    log_printf(log, {LogKind::rejected, named(), "no 8.3 name"}, "rejected (no 8.3 name): %s",
               long_path);
    return;
  }
  char short_path[SCAN_PATH_BUFFER];
  join_relative(short_path, short_prefix, entry.short_name);
  to_upper_inplace(short_path);
  const std::size_t short_length = std::strlen(short_path);
  if (short_length > MAX_SHORT_PATH) {
    ++context.rejected_count;
    log_printf(log, {LogKind::rejected, named(), "8.3 path longer than 31"},
               "rejected (8.3 path longer than 31): %s", long_path);
    return;
  }
  if (context.options.check_signature && !has_signature(context, entry)) {
    ++context.rejected_count;
    log_printf(log, {LogKind::rejected, named(), "no AB signature"},
               "rejected (no AB signature): %s", long_path);
    return;
  }
  RomEntry rom;
  std::memcpy(rom.short_path, short_path, short_length);
  set_display_name(rom, entry.long_name);
  rom.size_kib = size_in_kib(entry.size);
  rom.scan_index = static_cast<int>(context.table->count());
  push_rom_entry(*context.table, rom);
}

void scan_tree(ScanContext& context, const LogSink& log, std::u16string_view folder,
               const char* short_prefix, const char* long_prefix, int depth,
               std::optional<FolderIdentity> identity);

void scan_subfolder(ScanContext& context, const LogSink& log, const DirEntry& entry,
                    const char* short_prefix, const char* long_prefix, int depth) {
  if (!context.options.subfolders || entry.long_name[0] == '.' ||
      is_system_folder(entry.long_name) || depth >= MAX_SCAN_DEPTH)
    return;
  char long_path[SCAN_PATH_BUFFER];
  join_relative(long_path, long_prefix, entry.long_name);
  if (entry.short_name[0] == '\0') {
    ++context.rejected_count;
    log_printf(log, {LogKind::skipped, long_path, "no 8.3 name"},
               "skipped folder without 8.3 name: %s", long_path);
    return;
  }
  // A linked folder that leads back up the path would repeat the walk below it
  // down to the depth limit, and two such links in one folder would double it
  // at every level.
  const std::optional<FolderIdentity> identity = context.fs->folder_identity(entry.full_path);
  if (identity && std::find(context.folder_path.begin(), context.folder_path.end(), *identity) !=
                      context.folder_path.end()) {
    log_printf(log, {LogKind::skipped, long_path, "folder loop"}, "skipped folder loop: %s",
               long_path);
    return;
  }
  char short_path[SCAN_PATH_BUFFER];
  join_relative(short_path, short_prefix, entry.short_name);
  scan_tree(context, log, entry.full_path, short_path, long_path, depth + 1, identity);
}

// True when cancel_check asks to stop before the next record.
bool cancel_requested(ScanContext& context) {
  if (context.cancel_check == nullptr) return false;
  const int taken = context.entry_counter++;
  if ((taken & CANCEL_PACING_MASK) != 0) return false;
  if (context.progress != nullptr) {
    context.progress->entries = taken;
    context.progress->roms = static_cast<int>(context.table->count());
  }
  if (context.cancel_check(context.cancel_user) == 0) return false;
  context.cancelled = true;
  return true;
}

// The folder's identity goes on the path while its records are taken up.
void scan_tree(ScanContext& context, const LogSink& log, std::u16string_view folder,
               const char* short_prefix, const char* long_prefix, int depth,
               std::optional<FolderIdentity> identity) {
  DirListing listing;
  if (!list_folder(folder, listing, *context.fs)) {
    const char* named = long_prefix[0] != '\0' ? long_prefix : "(root)";
    log_printf(log, {LogKind::cannot_read, long_prefix}, "cannot read folder: %s", named);
    return;
  }
  if (identity) context.folder_path.push_back(*identity);
  for (const DirEntry& entry : listing.entries) {
    if (context.cancelled || cancel_requested(context)) break;
    if (entry.is_directory)
      scan_subfolder(context, log, entry, short_prefix, long_prefix, depth);
    else
      scan_file(context, log, entry, short_prefix, long_prefix);
  }
  if (identity) context.folder_path.pop_back();
  free_listing(listing);
}

}  // namespace

void scan_folder(ScanContext& context, std::u16string_view folder, const char* short_prefix,
                 const char* long_prefix, int depth) {
  if (context.cancelled) return;
  const LogSink silent;
  scan_tree(context, context.log != nullptr ? *context.log : silent, folder, short_prefix,
            long_prefix, depth, context.fs->folder_identity(folder));
}

int read_file_range(std::u16string_view path, std::int32_t offset, void* buffer, int length,
                    FileSystem& fs) {
  const std::unique_ptr<ReadHandle> file = fs.open_shared_read(path);
  return file ? file->read_at(offset, buffer, length) : -1;
}

}  // namespace quorbel
