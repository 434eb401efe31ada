/*
 * Keeps one entry per ROM beside the lines of the list. A row number leads to its ROM in two
 * steps: shown_ gives the line, and the line's entry_index gives the entry. Proposing fills an
 * entry's proposed name, accepting moves that into the typed name, and typed_names hands the typed
 * ones out for saving. The filter and the sorts by name and path compare folded copies kept in the
 * entries. Row numbers hold until arrange runs again for a filter or sort; typing, proposing and
 * accepting leave the rows where they are.
 */
#include "window/names_table.h"

#include <algorithm>

#include "common/alloc.h"
#include "common/text_encoding.h"
#include "common/visible_text.h"
#include "dat/dat_image_namer.h"
#include "list_builder/tidy_name_rule.h"
#include "names/names_tidy.h"
#include "scan/name_tags.h"

namespace quorbel {

namespace {

// The letters of U+00C0 to U+00FF without their accents, lower case; "." for
// the signs among them, which stay as they are.
constexpr char16_t LATIN_1_LETTERS[] =
    u"aaaaaaaceeeeiiiidnooooo.ouuuuyts"
    u"aaaaaaaceeeeiiiidnooooo.ouuuuyty";

char16_t folded(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  // The table starts at U+00C0: É (U+00C9) reads index 9 and é (U+00E9) index 41, both "e", while
  // × (U+00D7) reads the "." at index 23 and comes back unchanged.
  if (c >= 0xC0 && c <= 0xFF) {
    const char16_t letter = LATIN_1_LETTERS[c - 0xC0];
    return letter == u'.' ? c : letter;
  }
  // Windows-1252 holds these letters too, but their Unicode values lie above U+00FF, outside the
  // table.
  switch (c) {
    case 0x160:
    case 0x161:
      return u's';  // Š š
    case 0x152:
    case 0x153:
      return u'o';  // Œ œ
    case 0x17D:
    case 0x17E:
      return u'z';  // Ž ž
    case 0x178:
      return u'y';  // Ÿ
    default:
      return c;
  }
}

std::u16string folded_name(std::string_view cp1252) { return folded_text(cp1252_to_wide(cp1252)); }

}  // namespace

std::u16string folded_text(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = folded(c);
  return out;
}

NamesTable::NamesTable(const RomTable& entries, std::span<const ListItem> lines,
                       std::span<const LineFile> files, std::span<const NameSource> sources)
    : table_(entries), lines_(lines.begin(), lines.end()) {
  // Entries share their index with the ROM table, and files and sources are read by that same
  // index; a ROM beyond the end of files counts as having no file.
  entries_.resize(entries.count());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const RomEntry& rom = entries.entries[i];
    e.path = short_path_of(rom);
    e.listed = display_name_of(rom);
    e.size_kib = rom.size_kib;
    if (i < files.size() && files[i].found) {
      e.found = true;
      e.long_name = files[i].long_name;
      e.wide_long_name = utf8_to_wide(files[i].name);
      e.file_size = files[i].size;
      e.made_from_file = i < sources.size() && is_made_from_file(sources[i]);
    }
    e.folded_path = folded_name(e.path);
    e.folded_long_name = folded_text(e.wide_long_name);
    e.folded_name = folded_name(e.listed);
  }
  // Last, because the filter and the sort read the folded texts set above.
  arrange();
}

// The row must be below shown_count(); nothing here checks it.
const NamesTable::Entry& NamesTable::entry_of(std::size_t row) const {
  return entries_[static_cast<std::size_t>(lines_[shown_[row]].entry_index)];
}

std::u16string NamesTable::text(std::size_t row, NamesColumn column) const {
  const ListItem& line = lines_[shown_[row]];
  const Entry& e = entry_of(row);
  // A name's control characters would break the row or turn its text around.
  switch (column) {
    case COLUMN_NAME:
      return visible_text(cp1252_to_wide(name_of(e)));
    case COLUMN_SECTION:
      // The section belongs to the line, not the ROM, so two rows of one ROM can differ here.
      return std::u16string(1, static_cast<char16_t>(SECTION_LETTERS[line.section]));
    case COLUMN_PATH:
      return visible_text(cp1252_to_wide(e.path));
    case COLUMN_LONG_NAME:
      return visible_text(e.wide_long_name);
    case COLUMN_SIZE: {
      const std::string digits = std::to_string(e.size_kib);
      return std::u16string(digits.begin(), digits.end());
    }
    case COLUMN_PROPOSED:
      return e.proposed ? visible_text(cp1252_to_wide(*e.proposed)) : u"";
    case NAMES_COLUMN_COUNT:
      break;
  }
  return {};
}

// Left without visible_text, so that an edit confirmed unchanged compares equal to the stored name
// in type_name.
std::u16string NamesTable::name_to_edit(std::size_t row) const {
  return cp1252_to_wide(name_of(entry_of(row)));
}

bool NamesTable::is_typed(std::size_t row) const { return entry_of(row).typed.has_value(); }

void NamesTable::set_filter(std::u16string_view text) {
  filter_ = folded_text(text);
  arrange();
}

void NamesTable::sort_by(NamesColumn column) {
  // A first call for a column sorts upwards, a second downwards, a third upwards again; another
  // column starts upwards.
  sort_as(column, column == sort_column_ && !descending_);
}

void NamesTable::sort_as(NamesColumn column, bool descending) {
  descending_ = descending;
  sort_column_ = column;
  arrange();
}

// Each comparison must stay a strict "less", false for equal values, or the sort in arrange has no
// defined result.
bool NamesTable::less(const ListItem& a, const ListItem& b) const {
  const Entry& x = entries_[static_cast<std::size_t>(a.entry_index)];
  const Entry& y = entries_[static_cast<std::size_t>(b.entry_index)];
  switch (sort_column_) {
    case COLUMN_NAME:
      return x.folded_name < y.folded_name;
    case COLUMN_SECTION:
      return a.section < b.section;
    case COLUMN_PATH:
      return x.folded_path < y.folded_path;
    case COLUMN_LONG_NAME:
      return x.folded_long_name < y.folded_long_name;
    case COLUMN_SIZE:
      // Compared as numbers: 8 KiB comes before 16, which as text it would not.
      return x.size_kib < y.size_kib;
    case COLUMN_PROPOSED:
      // An empty optional is less than any value, so upwards the ROMs without a proposal come
      // first. The names are compared unfolded, so letter case counts.
      return x.proposed < y.proposed;
    case NAMES_COLUMN_COUNT:
      break;
  }
  return false;
}

void NamesTable::arrange() {
  std::vector<std::size_t> order(lines_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable: equal rows keep the list's own order, either way round.
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    // Swapping the two sides, rather than negating the result, keeps equal lines equal when
    // descending.
    return descending_ ? less(lines_[b], lines_[a]) : less(lines_[a], lines_[b]);
  });
  shown_.clear();
  for (const std::size_t i : order) {
    const Entry& e = entries_[static_cast<std::size_t>(lines_[i].entry_index)];
    if (filter_.empty() || e.folded_name.find(filter_) != std::u16string::npos ||
        e.folded_path.find(filter_) != std::u16string::npos ||
        e.folded_long_name.find(filter_) != std::u16string::npos)
      shown_.push_back(i);
  }
}

// The one place where a typed name changes, so that the mark, the source and the folded name stay
// in step. The rows are not arranged again, which keeps the caller's row numbers good.
void NamesTable::set_typed(Entry& entry, const std::string& name, const NameSource& source) {
  if (name == entry.listed) {
    entry.typed.reset();
  } else {
    entry.typed = name;
  }
  entry.typed_source = source;
  entry.folded_name = folded_name(name);
}

NameCheck NamesTable::type_name(std::size_t row, std::u16string_view name) {
  Entry& e = entries_[static_cast<std::size_t>(lines_[shown_[row]].entry_index)];
  NameCheck check = check_name(wide_to_utf8(name));
  // The name shown again is no change, whatever it is.
  if (converts(check) && check.name == name_of(e)) return NameCheck{};
  if (check.problem == NameProblem::none) set_typed(e, check.name);
  return check;
}

std::size_t NamesTable::typed_count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.typed; }));
}

std::vector<TypedName> NamesTable::typed_names() const {
  std::vector<TypedName> names;
  for (const Entry& e : entries_)
    if (e.typed)
      names.push_back({cp1252_to_utf8(e.path), cp1252_to_utf8(*e.typed), e.typed_source});
  return names;
}

// Gives one flag per entry, not per row, so two rows of one ROM mark it once. Chosen rows count
// even when their name is typed or their file is gone.
std::vector<bool> NamesTable::proposal_targets(std::span<const std::size_t> rows) const {
  std::vector<bool> targets(entries_.size(), false);
  for (const std::size_t row : rows)
    if (row < shown_.size())
      targets[static_cast<std::size_t>(lines_[shown_[row]].entry_index)] = true;
  if (!rows.empty()) return targets;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    targets[i] = e.found && !e.typed && e.made_from_file;
  }
  return targets;
}

std::size_t NamesTable::propose(const std::vector<std::string>& names,
                                const std::vector<NameSource>& sources,
                                const std::vector<bool>& targets) {
  discard_proposals();
  std::size_t proposed = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // An empty name means nothing to propose, and a name equal to the current one would change
    // nothing: neither is counted.
    if (!targets[i] || names[i].empty() || names[i] == name_of(e)) continue;
    e.proposed = names[i];
    e.proposed_source = sources[i];
    ++proposed;
  }
  return proposed;
}

std::size_t NamesTable::propose_tidy_names(const std::vector<bool>& targets, unsigned keep) {
  std::vector<NameToTidy> names(entries_.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Entry& e = entries_[i];
    names[i] = {name_of(e), e.long_name, targets[i] && e.found};
  }
  std::vector<std::string> tidied = tidy_names(names, keep);
  // A target whose file is gone was not marked for tidying; emptying its result makes propose pass
  // over it.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].tidy) tidied[i].clear();
  return propose(tidied, std::vector<NameSource>(names.size(), {NameOrigin::tidy, keep, {}}),
                 targets);
}

std::size_t NamesTable::propose_dat_titles(
    const std::vector<bool>& targets, const DatNames& dats, FolderHandle& program_folder,
    const std::function<bool(std::size_t, std::size_t)>& progress) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (targets[i] && entries_[i].found && dats.has_size(entries_[i].file_size)) ++total;
  DatImageNamer namer(dats, {});
  ByteBuffer buffer;  // reused from image to image
  std::vector<std::string> titles(entries_.size());
  std::vector<NameSource> sources(entries_.size());
  std::size_t done = 0;
  bool stopped = false;
  find_line_files(program_folder, table_,
                  [&](std::size_t i, const LineFile& file, FolderHandle& folder) {
                    // The walk cannot be ended from here, so after a stop the remaining files are
                    // passed over unread. The size test matches the one behind total, so done
                    // counts the same kind of image.
                    if (stopped || !targets[i] || !dats.has_size(file.size)) return;
                    const ContentName title = dat_title_of(namer, file, folder, buffer);
                    if (!title.text.empty()) {
                      titles[i] = fitted_display_name(title.text);
                      sources[i] = {NameOrigin::dat, 0, std::string(title.source)};
                    }
                    stopped = !progress(++done, total);
                  });
  // Returns before propose, so proposals from an earlier call stay as they were.
  if (stopped) return 0;
  return propose(titles, sources, targets);
}

std::size_t NamesTable::proposal_count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.proposed; }));
}

std::size_t NamesTable::accept_proposals(std::span<const std::size_t> rows) {
  // With no rows given every flag starts true; otherwise all start false and the loop sets those
  // chosen.
  std::vector<bool> chosen(entries_.size(), rows.empty());
  for (const std::size_t row : rows)
    if (row < shown_.size())
      chosen[static_cast<std::size_t>(lines_[shown_[row]].entry_index)] = true;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!chosen[i] || !e.proposed) continue;
    // The name is passed by reference out of the proposal, so the reset must come after. A
    // proposal equal to the listed name clears the typed mark, yet still counts as taken.
    set_typed(e, *e.proposed, e.proposed_source);
    e.proposed.reset();
    ++taken;
  }
  return taken;
}

void NamesTable::discard_proposals() {
  for (Entry& e : entries_) e.proposed.reset();
}

}  // namespace quorbel
