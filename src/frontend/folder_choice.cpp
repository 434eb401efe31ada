/*
 * Works on views of the typed text: trims its end, asks the file system, compares the prefix and
 * copies out the rest. Existence is checked first, so a missing folder gives not_found even if it
 * also lies outside the program folder.
 */
#include "frontend/folder_choice.h"

#include "common/text_encoding.h"

namespace quorbel {

PathRules PathRules::native() { return PathRules{is_path_separator(u'\\'), paths_fold_case()}; }

namespace {

bool is_separator(char16_t c, const PathRules& rules) {
  return c == u'/' || (c == u'\\' && rules.backslash_is_separator);
}

char16_t fold(char16_t c, const PathRules& rules) {
  return rules.fold_case ? ascii_upper(c) : c;
}

// Whether text begins with prefix; only the letters A to Z may differ in case,
// and separators compare as plain characters.
bool starts_with_folder(std::u16string_view text, std::u16string_view prefix,
                        const PathRules& rules) {
  // A shorter text cannot contain the prefix, and the loop below indexes both up to the prefix's
  // length.
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (fold(text[i], rules) != fold(prefix[i], rules)) return false;
  }
  return true;
}

}  // namespace

Result<std::u16string> choose_scan_folder(std::u16string_view text,
                                          std::u16string_view program_dir,
                                          const PathRules& rules, FileSystem& fs) {
  while (text.size() > 1 && is_separator(text.back(), rules)) text.remove_suffix(1);

  if (fs.path_kind(text) != PathKind::directory) return Status(Fault::not_found, wide_to_utf8(text));

  const std::size_t n = program_dir.size();
  // The prefix must end at a folder boundary: "C:\Tools\Q2" begins with "C:\Tools\Q", but the next
  // character is "2", so it is outside.
  if (!starts_with_folder(text, program_dir, rules) ||
      (text.size() > n && !is_separator(text[n], rules)))
    return Status(Fault::outside, wide_to_utf8(text));

  std::u16string_view rest = text.substr(n);
  while (!rest.empty() && is_separator(rest.front(), rules)) rest.remove_prefix(1);
  return std::u16string(rest);
}

}  // namespace quorbel
