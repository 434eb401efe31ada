#include "scan/rom_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "common/text_encoding.h"
#include "scan/display_name.h"
#include "scan/dir_listing.h"
#include "scan/name_tags.h"
#include "scan/rom_signature.h"

namespace quorbel {

namespace {

// The list file keeps an 8.3 path in 32 bytes with its NUL.
constexpr std::size_t MAX_SHORT_PATH = sizeof(RomEntry::short_path) - 1;
// cancel_check may do a front end's work (draining a message queue, drawing a
// progress line), so it is asked only before every 64th record.
constexpr int CANCEL_PACING_MASK = 63;

// What a folder holds under 8.3 names the scan could not tell: images, or
// sub-folders it would have entered.
struct UnknownNames {
  bool images = false;
  bool folders = false;
};

// One call of scan_folder: the context's two halves and the walk's own state.
struct Walk {
  const ScanInput& in;
  ScanOutcome& out;
  std::vector<FolderIdentity> folder_path;  // folders from the scanned one down
  ByteBuffer image_buffer;                  // images read whole, one after another
};

// prefix, "\" unless the prefix is empty, then name.
std::string join_relative(std::string_view prefix, std::string_view name) {
  std::string path;
  path.reserve(prefix.size() + 1 + name.size());
  path.append(prefix);
  if (!prefix.empty()) path.push_back('\\');
  path.append(name);
  return path;
}

// The same in a record's field, where the path must fit uncut: the path, or
// nothing when it would not.
std::optional<std::string_view> join_short_path(std::string_view prefix, std::string_view name,
                                                char (&field)[sizeof(RomEntry::short_path)]) {
  const std::size_t separator = prefix.empty() ? 0 : 1;
  const std::size_t length = prefix.size() + separator + name.size();
  if (length > MAX_SHORT_PATH) return std::nullopt;
  prefix.copy(field, prefix.size());
  if (separator != 0) field[prefix.size()] = '\\';
  name.copy(field + prefix.size() + separator, name.size());
  return std::string_view(field, length);
}

bool is_system_folder(std::string_view name) {
  return equals_ignoring_ascii_case(name, "System Volume Information") ||
         equals_ignoring_ascii_case(name, "$RECYCLE.BIN") ||
         equals_ignoring_ascii_case(name, "lost+found");
}

// ".rom" in any case, asked of every entry.
bool has_rom_extension(std::string_view long_name) {
  if (long_name.size() < 4) return false;
  const char* end = long_name.data() + long_name.size() - 4;
  return end[0] == '.' && ascii_upper(end[1]) == 'R' && ascii_upper(end[2]) == 'O' &&
         ascii_upper(end[3]) == 'M';
}

// "cannot read" and the system's words, or "cannot read" alone.
std::string cannot_read_reason(OsError error) { return with_os_reason("cannot read", error); }

// An image that is there but could not be read: rejected, and its line in the
// old list, which the scan cannot speak for, stays.
void reject_unreadable(Walk& walk, const LogSink& log, const std::string& long_path,
                       std::string_view short_path, OsError error) {
  ++walk.out.rejected_files;
  walk.out.coverage.add_unseen(short_path);
  const std::string reason = cannot_read_reason(error);
  log_printf(log, {LogKind::cannot_read, long_path, os_error_text(error)}, "rejected (%s): %s",
             reason.c_str(), long_path.c_str());
}

// The long path names the record in messages only, so it is formed only for
// them, of the name as the file system gave it, whatever Windows-1252 can
// hold of it.
void scan_file(Walk& walk, const LogSink& log, FolderHandle& folder, const DirEntry& entry,
               std::string_view short_prefix, std::string_view long_prefix, UnknownNames& unknown) {
  if (!has_rom_extension(entry.long_name)) return;
  const auto long_path = [&] { return join_relative(long_prefix, entry.name); };
  // "rejected (why): " and the long path; why is the line's reason too.
  const auto reject = [&](std::string_view why) {
    ++walk.out.rejected_files;
    if (!log.wants(LogKind::rejected)) return;  // the path is formed for the line only
    const std::string path = long_path();
    log_printf(log, {LogKind::rejected, path, why}, "rejected (%.*s): %s",
               static_cast<int>(why.size()), why.data(), path.c_str());
  };
  // The image is there, as one that cannot be read: its line stays.
  if (entry.short_name_inexact) {
    unknown.images = true;
    ++walk.out.inexact_names;
    reject("8.3 name cannot be read exactly");
    return;
  }
  if (entry.short_name[0] == '\0') {
    ++walk.out.unnamed_images;
    reject("no 8.3 name");
    return;
  }
  // Every part is its 8.3 name as stored: nothing to raise.
  RomEntry rom;
  const std::optional<std::string_view> joined =
      join_short_path(short_prefix, entry.short_name, rom.short_path);
  if (!joined) {
    reject("8.3 path longer than 31");
    return;
  }
  const std::string_view short_path = *joined;
  if (entry.kind_error != 0) {
    reject_unreadable(walk, log, long_path(), short_path, entry.kind_error);
    return;
  }
  if (entry.leads_outside) {
    walk.out.coverage.add_unseen(short_path);
    reject(LEADS_OUTSIDE);
    return;
  }
  if (entry.is_special) {
    reject("not a regular file");
    return;
  }
  std::optional<WholeImage> whole;
  if (walk.in.namer != nullptr && walk.in.namer->wants(short_path, entry.size)) {
    const Result<std::unique_ptr<ReadHandle>> file = folder.open_shared_read(entry.name);
    whole = file ? read_whole_image(*walk.in.namer, **file, entry.size, walk.image_buffer)
                 : WholeImage{Status(Fault::unreadable, {}, file.status().os_error()), {}};
    ++walk.out.read_whole_count;
  }
  if (walk.in.options.check_signature) {
    const SignatureCheck signature =
        whole ? whole->signature : check_signature(folder, entry.name, entry.size);
    if (!signature) {
      reject_unreadable(walk, log, long_path(), short_path, signature.status().os_error());
      return;
    }
    if (*signature == Signature::none) {
      reject("no AB signature");
      return;
    }
  }
  const bool content_named = whole && !whole->name.text.empty();
  set_display_name(rom, content_named ? fitted_display_name(whole->name.text)
                                      : file_display_name(entry.long_name));
  const std::uint64_t kib = size_in_kib(entry.size);
  if (kib > MAX_SIZE_KIB) {
    const std::string path = long_path();
    log_printf(log, {LogKind::oversized, path},
               "size over 65535 KiB (%llu KiB), listed as 65535 KiB: %s",
               static_cast<unsigned long long>(kib), path.c_str());
  }
  rom.size_kib = listed_size_kib(entry.size);
  rom.scan_index = static_cast<int>(walk.in.table->count());
  const int at = push_rom_entry(*walk.in.table, rom);
  if (content_named)
    walk.in.table->content_named.push_back(
        {static_cast<std::size_t>(at), std::string(whole->name.source)});
  std::vector<ImageFile>& files = walk.in.table->files;
  reserve_one_more(files, 256);
  files.push_back({entry.name, entry.size, entry.modified});
  // The tidy rule reads a DAT's title, uncut, as the file name it stands for.
  if (walk.in.options.keep_long_names)
    walk.in.table->long_names.push_back(content_named ? whole->name.text + ".rom"
                                                      : entry.long_name);
}

void scan_tree(Walk& walk, const LogSink& log, FolderHandle* folder, OsError open_error,
               std::optional<FolderIdentity> identity, std::string_view short_prefix,
               std::string_view long_prefix, int depth);

void scan_subfolder(Walk& walk, const LogSink& log, FolderHandle& parent, const DirEntry& entry,
                    std::string_view short_prefix, std::string_view long_prefix, int depth,
                    UnknownNames& unknown) {
  if (!walk.in.options.subfolders) return;
  const std::string short_path = join_relative(short_prefix, entry.short_name);
  // Lines below a folder left out were not looked at; below one without a
  // name that can be used, they may be any not otherwise named.
  const bool nameless = entry.short_name_inexact || entry.short_name[0] == '\0';
  auto left_out = [&] {
    if (nameless)
      unknown.folders = true;
    else
      walk.out.coverage.add_unseen(short_path);
  };
  if (entry.long_name[0] == '.' || is_system_folder(entry.long_name)) {
    left_out();
    return;
  }
  const std::string long_path = join_relative(long_prefix, entry.name);
  const char* const shown = long_path.c_str();
  if (depth >= MAX_SCAN_DEPTH) {
    left_out();
    ++walk.out.skipped_folders;
    log_printf(log, {LogKind::skipped, long_path, "more than 65 levels deep"},
               "skipped folder (more than 65 levels deep): %s", shown);
    return;
  }
  if (entry.short_name_inexact) {
    left_out();
    ++walk.out.inexact_names;
    ++walk.out.skipped_folders;
    log_printf(log, {LogKind::skipped, long_path, "8.3 name cannot be read exactly"},
               "skipped folder whose 8.3 name cannot be read exactly: %s", shown);
    return;
  }
  if (entry.short_name[0] == '\0') {
    left_out();
    ++walk.out.skipped_folders;
    ++walk.out.unnamed_folders;
    log_printf(log, {LogKind::skipped, long_path, "no 8.3 name"},
               "skipped folder without 8.3 name: %s", shown);
    return;
  }
  if (entry.leads_outside) {
    left_out();
    ++walk.out.skipped_folders;
    log_printf(log, {LogKind::skipped, long_path, LEADS_OUTSIDE},
               "skipped folder (link leads outside the card): %s", shown);
    return;
  }
  // A linked folder that leads back up the path would repeat the walk below it
  // down to the depth limit, and two such links in one folder would double it
  // at every level.
  Result<std::unique_ptr<FolderHandle>> opened = parent.open_folder(entry.name);
  // What the listing said of the entry, when the open gives no reason.
  const OsError error =
      opened || opened.status().os_error() == 0 ? entry.kind_error : opened.status().os_error();
  std::unique_ptr<FolderHandle> folder = opened ? std::move(*opened) : nullptr;
  const std::optional<FolderIdentity> identity = folder ? folder->identity() : std::nullopt;
  if (identity && std::find(walk.folder_path.begin(), walk.folder_path.end(), *identity) !=
                      walk.folder_path.end()) {
    left_out();
    log_printf(log, {LogKind::skipped, long_path, "folder loop"}, "skipped folder loop: %s", shown);
    return;
  }
  scan_tree(walk, log, folder.get(), error, identity, short_path, long_path, depth + 1);
}

// True when cancel_check asks to stop before the next record.
bool cancel_requested(Walk& walk) {
  if (!walk.in.cancel_check) return false;
  const int taken = walk.out.entry_counter++;
  if ((taken & CANCEL_PACING_MASK) != 0) return false;
  if (walk.in.progress != nullptr) {
    walk.in.progress->entries = taken;
    walk.in.progress->roms = static_cast<int>(walk.in.table->count());
    walk.in.progress->read_whole = walk.out.read_whole_count;
  }
  if (!walk.in.cancel_check()) return false;
  walk.out.cancelled = true;
  return true;
}

// Every entry of the folder is reached through the folder, opened once (null
// when it could not be, and open_error says why). Its identity goes on the
// path while its records are taken up.
void scan_tree(Walk& walk, const LogSink& log, FolderHandle* folder, OsError open_error,
               std::optional<FolderIdentity> identity, std::string_view short_prefix,
               std::string_view long_prefix, int depth) {
  DirListing listing;
  const Status status = folder ? list_folder(*folder, listing) : Status();
  const bool listed = folder && was_listed(status);
  const OsError list_error = status.os_error();
  if (!listed || list_error != 0) {
    // Whatever it holds beyond what was read was not looked at.
    walk.out.coverage.add_unseen(short_prefix);
    const std::string named = !long_prefix.empty() ? std::string(long_prefix) : "(root)";
    const std::string reason = os_error_text(list_error != 0 ? list_error : open_error);
    const char* what = listed ? "cannot read folder to its end" : "cannot read folder";
    if (reason.empty())
      log_printf(log, {LogKind::cannot_read, long_prefix}, "%s: %s", what, named.c_str());
    else
      log_printf(log, {LogKind::cannot_read, long_prefix, reason}, "%s (%s): %s", what,
                 reason.c_str(), named.c_str());
    if (!listed) return;
  }
  if (identity) walk.folder_path.push_back(*identity);
  UnknownNames unknown;
  for (const DirEntry& entry : listing.entries) {
    if (walk.out.cancelled || cancel_requested(walk)) break;
    if (entry.is_directory)
      scan_subfolder(walk, log, *folder, entry, short_prefix, long_prefix, depth, unknown);
    else
      scan_file(walk, log, *folder, entry, short_prefix, long_prefix, unknown);
  }
  if (identity) walk.folder_path.pop_back();
  if (unknown.images || unknown.folders) {
    std::vector<std::string> named;
    for (const DirEntry& entry : listing.entries)
      if (entry.short_name[0] != '\0') named.emplace_back(entry.short_name);
    walk.out.coverage.add_unknown_names(short_prefix, unknown.images, unknown.folders,
                                        std::move(named));
  }
  free_listing(listing);
}

}  // namespace

void scan_folder(ScanContext& context, std::string_view folder, std::string_view short_prefix,
                 std::string_view long_prefix, int depth) {
  Result<std::unique_ptr<FolderHandle>> opened = context.input.fs->open_folder(folder);
  scan_folder(context, opened ? opened->get() : nullptr, opened.status().os_error(), short_prefix,
              long_prefix, depth);
}

void scan_folder(ScanContext& context, FolderHandle* handle, OsError open_error,
                 std::string_view short_prefix, std::string_view long_prefix, int depth) {
  if (context.outcome.cancelled) return;
  Walk walk{context.input, context.outcome, {}, {}};
  const std::optional<FolderIdentity> identity = handle ? handle->identity() : std::nullopt;
  scan_tree(walk, walk.in.log, handle, open_error, identity, short_prefix, long_prefix, depth);
}

WholeImage read_whole_image(ContentNamer& namer, ReadHandle& file, std::uint64_t size,
                            ByteBuffer& buffer) {
  WholeImage result;
  if (buffer.size() == 0) buffer = ByteBuffer(WHOLE_READ_CHUNK);
  // An image that fits is read into the buffer whole, one after the other
  // piece; a larger one piece by piece at its start.
  const bool whole_at_end = size <= buffer.size();
  namer.begin(whole_at_end);
  std::uint64_t done = 0;
  while (done < size) {
    std::uint8_t* into = buffer.data() + (whole_at_end ? done : 0);
    const int length =
        static_cast<int>(std::min<std::uint64_t>(whole_at_end ? size : buffer.size(), size - done));
    const Result<int> got = file.read_at(static_cast<std::int64_t>(done), into, length);
    // A signature found stays found; one not found is unknown once a read fails.
    if (!got && !(result.signature && *result.signature == Signature::found))
      result.signature = Status(Fault::unreadable, {}, got.status().os_error());
    if (!got || *got == 0) break;
    const std::span<const std::uint8_t> bytes(into, static_cast<std::size_t>(*got));
    if (done == 0) result.signature = signature_in(bytes, size);
    namer.take(bytes);
    done += static_cast<std::uint64_t>(*got);
  }
  std::uint8_t past;
  if (done == size) {
    const Result<int> after = file.read_at(static_cast<std::int64_t>(done), &past, 1);
    if (after && *after == 0)
      result.name = namer.name(whole_at_end ? std::span<const std::uint8_t>(buffer.data(), size)
                                            : std::span<const std::uint8_t>());
  }
  return result;
}

}  // namespace quorbel
