#include "scan/dir_listing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/alloc.h"
#include "common/text_encoding.h"

namespace quorbel {

namespace {

constexpr std::size_t FIRST_LISTING_CAPACITY = 64;
// Longest long name that can be a valid 8.3 name: 8 + "." + 3 units of
// UTF-16, as Windows counts them.
constexpr std::size_t MAX_DERIVED_NAME_UNITS = 12;
constexpr std::size_t MAX_BASE_BYTES = 8;
constexpr std::size_t MAX_EXTENSION_BYTES = 3;

// The punctuation that FAT allows in a short name besides letters and digits.
constexpr std::string_view SHORT_NAME_PUNCTUATION = "!#$%&'()-@^_`{}~";

// Every byte below 0x80 that a short name may hold, looked up once per byte
// of every name listed.
constexpr std::array<bool, 0x80> SHORT_NAME_BYTES = [] {
  std::array<bool, 0x80> bytes{};
  for (char c = '0'; c <= '9'; ++c) bytes[static_cast<std::size_t>(c)] = true;
  for (char c = 'A'; c <= 'Z'; ++c) bytes[static_cast<std::size_t>(c)] = true;
  for (char c = 'a'; c <= 'z'; ++c) bytes[static_cast<std::size_t>(c)] = true;
  for (const char c : SHORT_NAME_PUNCTUATION) bytes[static_cast<std::size_t>(c)] = true;
  return bytes;
}();

bool is_short_name_byte(unsigned char c) { return c < 0x80 && SHORT_NAME_BYTES[c]; }

// Whether the long name, as the ANSI code page spells it, is a valid 8.3 name
// by itself (the long name has no more units than one).
bool is_valid_short_name(std::string_view converted) {
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < converted.size(); ++i) {
    const auto c = static_cast<unsigned char>(converted[i]);
    if (c == '.' && dot == std::string_view::npos) {
      dot = i;
      continue;
    }
    if (!is_short_name_byte(c)) return false;  // a second "." ends up here too
  }
  const std::size_t base = dot == std::string_view::npos ? converted.size() : dot;
  if (base < 1 || base > MAX_BASE_BYTES) return false;
  if (dot == std::string_view::npos) return true;
  const std::size_t extension = converted.size() - dot - 1;
  return extension >= 1 && extension <= MAX_EXTENSION_BYTES;
}

// Whether a name has more UTF-16 units than most: one for each character,
// two beyond the Basic Multilingual Plane (a four-byte lead), one for each
// byte that is no UTF-8. Counted only as far as needed.
bool has_more_units(std::string_view name, std::size_t most) {
  std::size_t units = 0;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || byte > 0xBF) ++units;
    if (byte >= 0xF0) ++units;
    if (units > most) return true;
  }
  return false;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void make_short_name(std::string_view long_name, std::string_view alternate_name,
                     char (&short_name)[16]) {
  std::memset(short_name, 0, sizeof short_name);
  // A name the file system keeps always wins, even over a valid long name,
  // and is taken as stored: raising its letters could change the second
  // byte of a double-byte character into another character.
  if (!alternate_name.empty()) {
    std::memcpy(short_name, alternate_name.data(),
                std::min(alternate_name.size(), sizeof short_name - 1));
    return;
  }
  // A long name of more units than an 8.3 name has is passed over unconverted.
  if (long_name.size() > MAX_DERIVED_NAME_UNITS &&
      has_more_units(long_name, MAX_DERIVED_NAME_UNITS))
    return;
  // Only ASCII passes the tests, and every ANSI code page reads ASCII as
  // ASCII: a name that passes as it is needs no conversion.
  std::string_view form = long_name;
  char converted[16] = {};
  if (!is_valid_short_name(form)) {
    if (is_ascii(long_name)) return;
    // "?" is the code page's own default and is no short-name character, so
    // a long name that loses a character in the conversion never passes.
    form = std::string_view(converted, name_to_ansi(long_name, '?', converted, sizeof converted));
    if (!is_valid_short_name(form)) return;
  }
  for (std::size_t i = 0; i < form.size(); ++i) short_name[i] = ascii_upper(form[i]);
}

namespace {

// The found entries' names move into the listing.
void add_entries(std::vector<FoundEntry>& found, DirListing& listing) {
  for (FoundEntry& item : found) {
    if (item.long_name == "." || item.long_name == "..") continue;
    reserve_one_more(listing.entries, FIRST_LISTING_CAPACITY);
    DirEntry& entry = listing.entries.emplace_back();
    entry.long_name = utf8_to_cp1252(item.long_name);
    // A stored name longer than any 8.3 name would have to be cut, and a cut
    // one names another file.
    entry.short_name_inexact =
        item.alternate_name_inexact || item.alternate_name.size() >= sizeof entry.short_name;
    if (!entry.short_name_inexact)
      make_short_name(item.long_name, item.alternate_name, entry.short_name);
    entry.name = std::move(item.long_name);
    entry.is_directory = item.is_directory;
    entry.is_special = item.is_special;
    entry.size = item.size;
    entry.modified = item.modified;
    entry.kind_error = item.kind_error;
    entry.leads_outside = item.leads_outside;
  }
}

}  // namespace

Status list_folder(std::string_view folder, DirListing& listing, FileSystem& fs) {
  std::vector<FoundEntry> found;
  Status listed = fs.list_entries(folder, found);
  if (was_listed(listed)) add_entries(found, listing);
  return listed;
}

Status list_folder(FolderHandle& handle, DirListing& listing) {
  std::vector<FoundEntry> found;
  Status listed = handle.list_entries(found);
  if (was_listed(listed)) add_entries(found, listing);
  return listed;
}

std::optional<std::size_t> find_dir_entry(const DirListing& listing, const char* name,
                                          bool want_directory) {
  const std::string_view wanted(name);
  if (wanted.empty()) return std::nullopt;
  for (std::size_t i = 0; i < listing.count(); ++i) {
    const DirEntry& entry = listing.entries[i];
    if (entry.is_directory != want_directory) continue;
    if (equals_ignoring_ascii_case(wanted, entry.name)) return i;
    // Every ANSI code page reads ASCII as ASCII, so most 8.3 names are
    // compared without a conversion.
    const std::string_view short_name(entry.short_name);
    if (short_name.empty()) continue;
    if (is_ascii(short_name) ? equals_ignoring_ascii_case(wanted, short_name)
                             : equals_ignoring_ascii_case(wanted, ansi_to_name(short_name)))
      return i;
  }
  return std::nullopt;
}

void free_listing(DirListing& listing) {
  // swap, not clear: the capacity has to go back to zero as well.
  std::vector<DirEntry>().swap(listing.entries);
}

}  // namespace quorbel
