/*
 * Carries an old list over to a new scan: finds which old entry each image continues, and from
 * that where its name comes from, where old favourites lead and what to log. check_record comes
 * first and ties the recorded lines (long name, size, time) to the old entries they agree with.
 * match_images then pairs images with old entries, by 8.3 path at first and by size and time for
 * what is left. Its ImageMatches feed image_names, followed_paths and log_matches. Entries, images
 * and lines refer to each other by index, so the tables must not be reordered between these calls.
 */
#include "list_builder/image_matching.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "common/text_encoding.h"
#include "scan/display_name.h"
#include "list_builder/list_order.h"

namespace quorbel {

namespace {

// The images and gone lines of one size and time.
struct Alike {
  // Both are filled in ascending order, and every old entry in gone has a recorded line.
  std::vector<int> gone;    // old entries
  std::vector<int> images;  // table entries
};

using FileKey = std::pair<std::uint64_t, std::int64_t>;  // size, time

// FAT keeps an entry and its 8.3 name through a rename that changes only
// the case of its long name: the same file.
bool same_long_name(std::string_view a, std::string_view b) {
  return equals_ignoring_ascii_case(a, b);
}

// The one of the old lines or of the images that has that long name; none
// where none or several have it.
template <typename LongName>
std::optional<int> only_one_named(const std::vector<int>& indexes, std::string_view name,
                                  LongName&& long_name) {
  std::optional<int> found;
  for (const int i : indexes)
    if (same_long_name(long_name(i), name)) {
      // A second hit makes the name ambiguous, so the first is given up as well.
      if (found) return std::nullopt;
      found = i;
    }
  return found;
}

// Pairs the gone lines of one group with its images. Where there are several, a long name has to
// decide, and it must be the only one of its kind on both sides. With a.rom and b.rom gone and
// b.rom and c.rom new, b.rom is moved and a.rom goes to not_told_apart.
void pair_alike(const Alike& alike, const RomTable& table, const CheckedRecord& record,
                ImageMatches& matches) {
  const auto move = [&](int old, int image) {
    // The size cannot have changed, as it is part of the key that brought the two together.
    matches.of_image[static_cast<std::size_t>(image)] = {old, true, false};
  };
  // No candidate at all means the line is simply gone, which is not the same as not told apart.
  if (alike.images.empty()) return;
  // One of each is a pair whatever the long names are; this is how a renamed file keeps its line.
  if (alike.gone.size() == 1 && alike.images.size() == 1) {
    move(alike.gone[0], alike.images[0]);
    return;
  }
  const auto old_name = [&](int old) {
    return record.of_entry[static_cast<std::size_t>(old)]->long_name;
  };
  const auto image_name = [&](int image) {
    return std::string_view(table.files[static_cast<std::size_t>(image)].long_name);
  };
  for (const int old : alike.gone) {
    const std::string_view name = old_name(old);
    const std::optional<int> image = only_one_named(alike.images, name, image_name);
    // The name must be checked among the gone lines too, or two of them with the same long name
    // would both claim this image.
    if (image && only_one_named(alike.gone, name, old_name))
      move(old, *image);
    else
      matches.not_told_apart.push_back(old);
  }
}

// The list holds CP1252 bytes, while the log takes UTF-8.
std::string shown(std::string_view list_bytes) { return cp1252_to_utf8(list_bytes); }

// A record that is not there is mentioned only when lines went and came, since only then could it
// have made a difference.
void say_record_unused(const CheckedRecord& record, bool lines_went_and_came, const LogSink& sink) {
  if (!record.found && !lines_went_and_came) return;
  if (!record.unusable.empty()) {
    const std::string what = record.found ? "ignored (" + record.unusable + ")" : "not found";
    log_printf(sink, {LogKind::record_ignored, LINE_RECORD_FILE_NAME, record.unusable},
               "%s %s: renamed and moved images keep their names from the next run",
               LINE_RECORD_FILE_NAME, what.c_str());
  } else if (record.disagreeing != 0) {
    // Used for both nouns of the message, so 1 gives "line" twice.
    const char* const lines = record.disagreeing == 1 ? "line" : "lines";
    log_printf(sink, {LogKind::record_ignored, LINE_RECORD_FILE_NAME, "lines changed"},
               "%s: %d %s ignored, the list's %s changed by another program", LINE_RECORD_FILE_NAME,
               record.disagreeing, lines, lines);
  }
}

}  // namespace

// of_entry of the result points into the result's own lines: moving the result keeps those
// pointers good, but a copy would still point into the original, and lines must not grow
// afterwards.
CheckedRecord check_record(const RomTable& old_entries, const PathIndex& old_index,
                           const LauncherFile& record_file) {
  CheckedRecord checked;
  checked.of_entry.assign(old_entries.count(), nullptr);
  checked.found = record_file.found;
  if (!record_file.found) {
    checked.unusable = "not found";
    return checked;
  }
  if (!record_file.bytes) {
    checked.unusable = record_file.read_error != 0 ? os_error_text(record_file.read_error)
                                                   : record_file.read_detail;
    return checked;
  }
  // A file already marked whole skips the checksum.
  Result<std::vector<LineRecordView>> read = read_line_record_views(
      record_file.bytes->bytes(),
      record_file.whole ? RecordChecksum::checked_already : RecordChecksum::check);
  if (!read) {
    checked.unusable = "damaged: " + read.status().detail();
    return checked;
  }
  checked.lines = std::move(*read);
  checked.old_of_line.reserve(checked.lines.size());
  for (const LineRecordView& line : checked.lines) {
    const std::optional<std::size_t> old = old_index.find(line.path);
    // Kept even for a line that turns out to disagree below: match_images uses it only to save a
    // lookup of the path. -1 means that the old list has no such path.
    checked.old_of_line.push_back(old ? static_cast<int>(*old) : -1);
    // The first line that agrees gets the entry. A second line for the same entry counts as
    // disagreeing, just like one with no entry or with other contents.
    if (old && checked.of_entry[*old] == nullptr && record_agrees(line, old_entries.entries[*old]))
      checked.of_entry[*old] = &line;
    else
      ++checked.disagreeing;
  }
  return checked;
}

// Works in two passes. The first goes by path and leaves old_entry below 0 for images that
// continue nothing; the second offers those images to the old entries that no image continued.
ImageMatches match_images(const RomTable& table, const RomTable& old_entries,
                          const PathIndex& old_index, const CheckedRecord& record,
                          const ScanCoverage& coverage) {
  ImageMatches matches;
  matches.of_image.resize(table.count());
  // Without file details there are no long names, sizes or times to compare: the path alone
  // decides and the second pass is left out.
  const bool has_files = table.files.size() == table.count();
  std::vector<bool> continued(old_entries.count(), false);
  for (std::size_t i = 0; i < table.count(); ++i) {
    // The record's line i of the same path was looked up already.
    const std::string_view path = short_path_of(table.entries[i]);
    int old = -1;
    // Holds as long as the images come in the order of the recorded lines; any other image is
    // looked up in the index.
    if (i < record.old_of_line.size() && record.lines[i].path == path) {
      old = record.old_of_line[i];
    } else if (const std::optional<std::size_t> found = old_index.find(path)) {
      old = static_cast<int>(*found);
    }
    if (old < 0) continue;
    const LineRecordView* line = record.of_entry[static_cast<std::size_t>(old)];
    ImageMatch& match = matches.of_image[i];
    if (line != nullptr && has_files) {
      const ImageFile& file = table.files[i];
      // The same 8.3 path with another long name is another file: GAME~1.ROM recorded as "Game
      // one.rom" may now be "Game two.rom". Skipping the rest leaves both the image and the old
      // entry open, so each can still find its partner in the second pass.
      if (!same_long_name(file.long_name, line->long_name)) {
        matches.replaced.push_back({old, static_cast<int>(i)});
        continue;
      }
      match.size_changed = file.size != line->size;
    }
    match.old_entry = old;
    continued[static_cast<std::size_t>(old)] = true;
  }
  if (!has_files) return matches;

  // A time of 0 is one that the system did not tell: it matches nothing.
  std::map<FileKey, Alike> alike;
  for (std::size_t old = 0; old < old_entries.count(); ++old) {
    const LineRecordView* line = record.of_entry[old];
    // An entry at a path the scan did not look at is not known to be gone, so its line must not be
    // handed to another image.
    if (continued[old] || line == nullptr || line->modified == 0 ||
        !coverage.looked_at(short_path_of(old_entries.entries[old])))
      continue;
    alike[{line->size, line->modified}].gone.push_back(static_cast<int>(old));
  }
  if (alike.empty()) return matches;
  for (std::size_t i = 0; i < table.count(); ++i) {
    // Images that continue an entry by path are taken and must not be paired again.
    if (matches.of_image[i].old_entry >= 0) continue;
    const ImageFile& file = table.files[i];
    // Only looks up and never adds: a group without a gone line has nothing to pass on.
    if (auto found = alike.find({file.size, file.modified}); found != alike.end())
      found->second.images.push_back(static_cast<int>(i));
  }
  for (const auto& [key, group] : alike) pair_alike(group, table, record, matches);
  return matches;
}

// Settles for each image the source of its name and whether this run has to name it. An image that
// continues an old entry keeps its name, unless the record says that the name was made from the
// file name and there is now a DAT or tidying to give a better one.
ImageNames image_names(const RomTable& table, const RomTable& old_entries,
                       const ImageMatches& matches, const CheckedRecord& record, bool tidy,
                       unsigned keep) {
  ImageNames names;
  names.sources.resize(table.count());
  names.named_by_run.resize(table.count());
  // The DAT that named each image; null for the others. Empty where no DAT
  // named any: a run without DAT files makes no table of nulls.
  std::vector<const std::string*> dat_named(table.content_named.empty() ? 0 : table.count(),
                                            nullptr);
  // Where an entry is named more than once, the last source stands.
  for (const ContentNamed& named : table.content_named) dat_named[named.entry] = &named.source;
  const auto dat_of = [&](std::size_t i) { return dat_named.empty() ? nullptr : dat_named[i]; };
  const bool has_files = table.files.size() == table.count();
  for (std::size_t i = 0; i < table.count(); ++i) {
    const int old = matches.of_image[i].old_entry;
    const LineRecordView* line =
        old >= 0 ? record.of_entry[static_cast<std::size_t>(old)] : nullptr;
    NameSource& source = names.sources[i];
    if (line != nullptr) {
      source = source_of(*line);
    } else if (old >= 0 && has_files &&
               display_name_of(old_entries.entries[static_cast<std::size_t>(old)]) ==
                   file_display_name(utf8_to_cp1252(table.files[i].long_name))) {
      // Without a recorded line, a name equal to what the long file name would give is put down as
      // a file name. It is still kept in this run, because made_from_file asks for a line.
      source.origin = NameOrigin::file_name;
    }
    const bool made_from_file = line != nullptr && (source.origin == NameOrigin::file_name ||
                                                    source.origin == NameOrigin::tidy);
    const std::string* const dat = dat_of(i);
    // With tidy on, a name recorded as tidy is made again, while one recorded as coming from a DAT
    // stays as it is, even if a DAT names the image now.
    if (old >= 0 && !(made_from_file && (dat != nullptr || tidy))) continue;
    names.named_by_run[i] = true;
    // A DAT goes before tidying. The plain file name is reached only by images without an old
    // entry, as the others get this far only with one of the first two.
    if (dat != nullptr)
      source = {NameOrigin::dat, 0, *dat};
    else if (tidy)
      source = {NameOrigin::tidy, keep, {}};
    else
      source = {NameOrigin::file_name, 0, {}};
  }
  return names;
}

// The keys are old paths as the old table spells them, so a lookup has to use the same spelling.
FollowedPaths followed_paths(const ImageMatches& matches, const RomTable& table,
                             const RomTable& old_entries) {
  FollowedPaths followed;
  const auto old_path = [&](int old) {
    return std::string(short_path_of(old_entries.entries[static_cast<std::size_t>(old)]));
  };
  // The empty targets go in first so that the moves below can overwrite them. If A.ROM moved to
  // SUB\A.ROM and another file took its path, the favourite must end at SUB\A.ROM and not nowhere.
  for (const ImageMatches::Replaced& replaced : matches.replaced)
    followed.emplace(old_path(replaced.old_entry), std::string());
  for (std::size_t i = 0; i < matches.of_image.size(); ++i) {
    const ImageMatch& match = matches.of_image[i];
    if (match.moved)
      followed[old_path(match.old_entry)] = std::string(short_path_of(table.entries[i]));
  }
  return followed;
}

// Reports the unused record first, then the moves and size changes, the replaced files and last
// the lines not told apart.
void log_matches(const ImageMatches& matches, const RomTable& table, const RomTable& old_entries,
                 const CheckedRecord& record, bool lines_went_and_came, const LogSink& sink) {
  const auto old_entry = [&](int old) -> const RomEntry& {
    return old_entries.entries[static_cast<std::size_t>(old)];
  };
  // Without an old list the record has nothing to speak for.
  if (old_entries.count() != 0) say_record_unused(record, lines_went_and_came, sink);
  // In the old list's order, whatever order the folders list in; the lines
  // that stayed as they were say nothing.
  std::vector<std::size_t> continuing;
  for (std::size_t i = 0; i < matches.of_image.size(); ++i) {
    const ImageMatch& match = matches.of_image[i];
    if (match.old_entry >= 0 && (match.moved || match.size_changed)) continuing.push_back(i);
  }
  // The indexes so far are in the order of the new table.
  std::sort(continuing.begin(), continuing.end(), [&](std::size_t a, std::size_t b) {
    return matches.of_image[a].old_entry < matches.of_image[b].old_entry;
  });
  for (const std::size_t i : continuing) {
    const ImageMatch& match = matches.of_image[i];
    const RomEntry& old = old_entry(match.old_entry);
    const std::string path = shown(short_path_of(table.entries[i]));
    if (match.moved) {
      log_printf(sink, {LogKind::kept_with_file, path}, "kept with its file: %s: %s \u2192 %s",
                 shown(display_name_of(old)).c_str(), shown(short_path_of(old)).c_str(),
                 path.c_str());
    } else if (match.size_changed) {
      // size_changed is set only where the entry has a recorded line, so the pointer is not null
      // here.
      const LineRecordView& line = *record.of_entry[static_cast<std::size_t>(match.old_entry)];
      log_printf(sink, {LogKind::size_changed, path},
                 "same file, size changed: %s: %llu \u2192 %llu bytes", path.c_str(),
                 static_cast<unsigned long long>(line.size),
                 static_cast<unsigned long long>(table.files[i].size));
    }
  }
  // A line whose image moved on from the path that another file took keeps
  // its name: only the move is said.
  std::vector<bool> moved(old_entries.count(), false);
  for (const ImageMatch& match : matches.of_image)
    if (match.moved) moved[static_cast<std::size_t>(match.old_entry)] = true;
  for (const ImageMatches::Replaced& replaced : matches.replaced) {
    if (moved[static_cast<std::size_t>(replaced.old_entry)]) continue;
    const RomEntry& old = old_entry(replaced.old_entry);
    // An entry is listed as replaced only after its line's long name was compared, so there is a
    // line here too.
    const LineRecordView& line = *record.of_entry[static_cast<std::size_t>(replaced.old_entry)];
    const std::string path = shown(short_path_of(old));
    log_printf(sink, {LogKind::replaced_by_other, path},
               "replaced by another file: %s: '%s' (%.*s) -> %s", path.c_str(),
               shown(display_name_of(old)).c_str(), static_cast<int>(line.long_name.size()),
               line.long_name.data(),
               table.files[static_cast<std::size_t>(replaced.image)].long_name.c_str());
  }
  // These come group by group, by size and then time, and in the old list's order within a group.
  // An entry reported as replaced above can appear here as well.
  for (const int unmatched : matches.not_told_apart) {
    const RomEntry& old = old_entry(unmatched);
    const std::string path = shown(short_path_of(old));
    log_printf(sink, {LogKind::not_told_apart, path},
               "not kept with its file (files of its size and time not told apart): %s: %s",
               shown(display_name_of(old)).c_str(), path.c_str());
  }
}

}  // namespace quorbel
