#include "names/name_origins.h"

#include <utility>

#include "common/text_encoding.h"
#include "list_builder/tidy_name_rule.h"
#include "scan/display_name.h"

namespace quorbel {

namespace {

// As --keep-tags names them, in the order the column gives them.
constexpr std::pair<unsigned, std::string_view> KEEP_NAMES[] = {
    {KEEP_REGION, "region"}, {KEEP_LANGUAGE, "language"}, {KEEP_VERSION, "version"}};

}  // namespace

RecordIndex::RecordIndex(std::span<const LineRecord> record) {
  for (const LineRecord& line : record) by_path_.emplace(line.path, &line);
}

NameSource RecordIndex::source_of(const RomEntry& entry, const LineFile& file) const {
  const auto found = by_path_.find(short_path_of(entry));
  if (found != by_path_.end()) {
    const LineRecord& line = *found->second;
    if (record_agrees(line, entry)) return quorbel::source_of(line);
  }
  if (file.found && display_name_of(entry) == file_display_name(file.long_name))
    return {NameOrigin::file_name, 0, {}};
  return {};
}

std::vector<NameSource> name_sources(const RomTable& entries, std::span<const LineFile> files,
                                     std::span<const LineRecord> record) {
  const RecordIndex index(record);
  std::vector<NameSource> sources;
  for (std::size_t i = 0; i < entries.count(); ++i)
    sources.push_back(index.source_of(entries.entries[i], i < files.size() ? files[i] : LineFile{}));
  return sources;
}

std::string origin_text(const NameSource& source) {
  switch (source.origin) {
    case NameOrigin::typed: return "typed";
    case NameOrigin::file_name: return "file";
    case NameOrigin::tidy: {
      std::string text = "tidy";
      for (const auto& [bit, name] : KEEP_NAMES)
        if (source.keep_tags & bit) text.append(text.size() == 4 ? ":" : ",").append(name);
      return text;
    }
    case NameOrigin::dat: return "dat:" + source.dat;
  }
  return "typed";
}

std::vector<LineRecord> record_lines(const RomTable& entries, std::span<const LineFile> files,
                                     std::span<const NameSource> sources) {
  std::vector<LineRecord> lines;
  for (std::size_t i = 0; i < entries.count() && i < files.size(); ++i) {
    const LineFile& file = files[i];
    if (!file.found) continue;
    lines.push_back(line_record_of(entries.entries[i], {file.name, file.size, file.modified},
                                   sources[i]));
  }
  return lines;
}

}  // namespace quorbel
