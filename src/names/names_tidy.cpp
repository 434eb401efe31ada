/*
 * Rewrites the display names of a launcher list's lines from the files they stand for, preferring
 * a DAT title where one matches the file's content. Entries, found files, titles, origins and
 * names run in parallel under one index. The origin of each name decides whether it is replaced,
 * and the changes are counted before the list is touched, so a run without changes returns before
 * publishing.
 */
#include "names/names_tidy.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/text_encoding.h"
#include "dat/dat_image_namer.h"
#include "list_builder/tidy_name_rule.h"
#include "names/line_files.h"
#include "names/launcher_list.h"
#include "names/name_origins.h"

namespace quorbel {

namespace {

// The DAT's title of the file as the file name that the tidy rule reads.
ContentName dat_title_as_file_name(DatImageNamer& namer, const LineFile& file, FolderHandle& folder,
                                   ByteBuffer& buffer) {
  ContentName title = dat_title_of(namer, file, folder, buffer);
  // An empty title stays empty, because the caller takes that as "no title" and falls back to the
  // long file name.
  if (!title.text.empty()) title.text += ".rom";
  return title;
}

}  // namespace

ContentName dat_title_of(DatImageNamer& namer, const LineFile& file, FolderHandle& folder,
                         ByteBuffer& buffer) {
  // The size alone can rule a file out here, which spares opening and reading it.
  if (!namer.wants({}, file.size)) return {};
  const Result<std::unique_ptr<ReadHandle>> handle = folder.open_shared_read(file.name);
  if (!handle) return {};
  return read_whole_image(namer, **handle, file.size, buffer).name;
}

Status tidy_list_names(std::string_view program_dir, const NamesTidyOptions& options,
                       const LogSink& sink, NamesTidyReport& report, FileSystem& fs) {
  // Cleared first, so an early failure leaves list_read false and no figures of a previous run.
  report = NamesTidyReport{};
  const ListWriting writing{sink, options.preview, options.force};
  Result<LauncherList> read = read_launcher_list(program_dir, fs, &writing, &report.list);
  if (!read) return unread_list_result(read.status(), report.list);
  LauncherList& list = *read;
  report.list_read = true;
  report.list.list_entries = static_cast<int>(list.lines.size());
  // Read before the names change them.
  const bool short_initial =
      options.short_initial.value_or(lists_short_initial_lines(list).value_or(true));
  const RecordIndex recorded(list.record);
  // A name made from its file, or every name with all.
  const auto tidies = [&](const NameSource& source) {
    return options.all || is_made_from_file(source);
  };
  std::vector<ContentName> dat_titles(list.entries.count());
  std::optional<DatImageNamer> namer;
  LineFileVisit read_title;
  ByteBuffer image_buffer;  // reused from file to file
  // No DAT gives no title: no file is asked for one.
  if (options.dat_names != nullptr && !options.dat_names->empty()) {
    namer.emplace(*options.dat_names, std::vector<std::string>());
    read_title = [&](std::size_t i, const LineFile& file, FolderHandle& folder) {
      // Same test as in the loop below, made here so that files whose names stay are not read for
      // a title.
      if (tidies(recorded.source_of(list.entries.entries[i], file)))
        dat_titles[i] = dat_title_as_file_name(*namer, file, folder, image_buffer);
    };
  }
  // dat_titles is filled during this call, through read_title; without a DAT the callback is empty
  // and the titles stay blank.
  const std::vector<LineFile> files = find_line_files(*list.folder, list.entries, read_title);
  std::vector<NameToTidy> names(list.entries.count());
  EntryOrigins origins = entry_origins(list.entries, files, recorded);
  std::vector<NameSource>& sources = origins.sources;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view current = display_name_of(list.entries.entries[i]);
    names[i] = {current, files[i].long_name, false};
    if (!files[i].found) {
      ++report.gone;
    } else if (tidies(sources[i])) {
      names[i].tidy = true;
      const ContentName& title = dat_titles[i];
      if (!title.text.empty()) names[i].long_name = title.text;
      // The new origin goes into the record: the tags kept for a tidy name, or the source of the
      // title for a DAT name.
      sources[i] = title.text.empty() ? NameSource{NameOrigin::tidy, options.keep_tags, {}}
                                      : NameSource{NameOrigin::dat, 0, std::string(title.source)};
    } else if (sources[i].origin == NameOrigin::dat) {
      ++report.dat_kept;
    } else {
      ++report.typed;
    }
  }
  // Every name typed or gone: nothing to tidy, nothing to write.
  if (std::none_of(names.begin(), names.end(), [](const NameToTidy& name) { return name.tidy; }))
    return {};
  // Takes all names, including those with tidy false, so that results keep the list's index.
  const std::vector<std::string> tidied = tidy_names(names, options.keep_tags);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].tidy) continue;
    RomEntry& entry = list.entries.entries[i];
    // Each entry lands in one counter: of 10 with 1 gone, 3 typed and 6 tidied, 2 of them
    // differing, changed is 2 and unchanged 4.
    if (tidied[i] == names[i].current) {
      ++report.unchanged;
      continue;
    }
    ++report.changed;
    report.changes.push_back({cp1252_to_utf8(short_path_of(entry)),
                              cp1252_to_utf8(names[i].current), cp1252_to_utf8(tidied[i])});
  }
  // Nothing to change: the files and their backups stay as they are.
  if (report.changed == 0) return {};
  // Set only now, since the comparison and the report above still needed the old names.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].tidy) set_display_name(list.entries.entries[i], tidied[i]);
  std::vector<LineRecord> record = record_lines(list.entries, files, origins);
  // A preview comes this way too, with its flag carried in writing.
  return publish_launcher_list(program_dir, list, short_initial, writing, report.list,
                               std::move(record));
}

}  // namespace quorbel
