/*
 * Decides whether a typed folder may be scanned and gives its path below the program folder.
 * choose_scan_folder trims the text, asks the file system whether the folder exists, compares the
 * beginning with program_dir as text, and cuts it off. The remaining functions look at folder
 * contents, to notice a program folder named one level too deep.
 */
#include "frontend/folder_choice.h"

#include "list_builder/program_files.h"
#include "common/text_encoding.h"
#include "platform/path.h"
#include "scan/dir_listing.h"

namespace quorbel {

PathRules PathRules::native() { return PathRules{is_path_separator('\\'), paths_fold_case()}; }

namespace {

bool is_separator(char c, const PathRules& rules) {
  return c == '/' || (c == '\\' && rules.backslash_is_separator);
}

char fold(char c, const PathRules& rules) { return rules.fold_case ? ascii_upper(c) : c; }

// Whether text begins with prefix; only the letters A to Z may differ in case,
// and separators compare as plain characters.
bool starts_with_folder(std::string_view text, std::string_view prefix, const PathRules& rules) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (fold(text[i], rules) != fold(prefix[i], rules)) return false;
  }
  return true;
}

}  // namespace

Result<std::string> choose_scan_folder(std::string_view text, std::string_view program_dir,
                                       const PathRules& rules, FileSystem& fs) {
  while (text.size() > 1 && is_separator(text.back(), rules)) text.remove_suffix(1);

  // This comes before the prefix test, so a missing folder outside the program folder is
  // not_found, not outside.
  if (fs.path_kind(text) != PathKind::directory) {
    // A folder on the way that the user may not enter hides what lies below.
    const Result<std::unique_ptr<FolderHandle>> opened = fs.open_folder(text);
    const OsError error = opened ? 0 : opened.status().os_error();
    // Only a refused access gives unreadable; a file, or any other error, ends as not_found.
    return is_access_denied(error) ? Status(Fault::unreadable, std::string(text), error)
                                   : Status(Fault::not_found, std::string(text));
  }

  const std::size_t n = program_dir.size();
  // A matching prefix is not enough: with C:\Tools\Q as program_dir, n is 10 and C:\Tools\Q2 has a
  // "2" at index 10, so it is outside. The size test keeps text[n] in range when both are equal.
  if (!starts_with_folder(text, program_dir, rules) ||
      (text.size() > n && !is_separator(text[n], rules)))
    return Status(Fault::outside, std::string(text));

  std::string_view rest = text.substr(n);
  while (!rest.empty() && is_separator(rest.front(), rules)) rest.remove_prefix(1);
  return std::string(rest);
}

namespace {

bool holds_a_list(std::string_view folder, FileSystem& fs) {
  DirListing listing;
  // A folder that cannot be listed counts as holding no list.
  return was_listed(list_folder(folder, listing, fs)) &&
         find_dir_entry(listing, LIST_FILE_NAME, false).has_value();
}

}  // namespace

bool looks_like_a_program_dir(std::string_view folder, FileSystem& fs) {
  return fs.path_kind(join_path(folder, "ROMS")) == PathKind::directory || holds_a_list(folder, fs);
}

std::optional<std::string> program_dir_above(std::string_view program_dir, FileSystem& fs) {
  std::string above = make_absolute(join_path(program_dir, ".."));
  // When above equals program_dir there is no higher folder to offer. The folder above is listed
  // last, only once program_dir has shown neither sign of its own.
  if (above == program_dir || looks_like_a_program_dir(program_dir, fs) || !holds_a_list(above, fs))
    return std::nullopt;
  return above;
}

}  // namespace quorbel
