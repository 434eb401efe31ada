#include "scan/name_tags.h"

#include <algorithm>
#include <array>

#include "common/text_encoding.h"
#include "formats/rom_table.h"

namespace quorbel {

namespace {

// The spellings of each class. README's table of the classes shows them.

constexpr std::array<std::string_view, 44> REGION_NAMES = {
    "Argentina",      "Asia",     "Australia", "Austria",       "Belgium", "Brazil",
    "Canada",         "China",    "Denmark",   "Europe",        "Finland", "France",
    "Germany",        "Greece",   "Hong Kong", "India",         "Ireland", "Israel",
    "Italy",          "Japan",    "Korea",     "Latin America", "Mexico",  "Netherlands",
    "New Zealand",    "Norway",   "Poland",    "Portugal",      "Russia",  "Scandinavia",
    "South Africa",   "Spain",    "Sweden",    "Switzerland",   "Taiwan",  "UK",
    "United Kingdom", "Unknown",  "Unk",       "USA",           "World",   "Holland",
    "Turkey",         "Singapore"};

// Countries by their two capitals (ISO 3166), those that games are made or
// sold for, and EU.
constexpr std::array<std::string_view, 50> REGION_CODES = {
    "AR", "AT", "AU", "BE", "BG", "BR", "CA", "CH", "CL", "CN", "CZ", "DE", "DK",
    "EE", "ES", "EU", "FI", "FR", "GB", "GR", "HK", "HR", "HU", "IE", "IL", "IN",
    "IS", "IT", "JP", "KR", "LT", "LV", "MX", "NL", "NO", "NZ", "PL", "PT", "RO",
    "RU", "SE", "SG", "SI", "SK", "TH", "TR", "TW", "UA", "UK", "US"};

// The older one-letter codes: one alone, or two or three of J, U and E.
constexpr std::string_view REGION_LETTERS = "ABCEFGHIJKRSUW";
constexpr std::string_view REGION_LETTERS_COMBINED = "JUE";

// ISO 639-1.
constexpr std::array<std::string_view, 184> LANGUAGES = {
    "aa", "ab", "ae", "af", "ak", "am", "an", "ar", "as", "av", "ay", "az", "ba", "be", "bg", "bh",
    "bi", "bm", "bn", "bo", "br", "bs", "ca", "ce", "ch", "co", "cr", "cs", "cu", "cv", "cy", "da",
    "de", "dv", "dz", "ee", "el", "en", "eo", "es", "et", "eu", "fa", "ff", "fi", "fj", "fo", "fr",
    "fy", "ga", "gd", "gl", "gn", "gu", "gv", "ha", "he", "hi", "ho", "hr", "ht", "hu", "hy", "hz",
    "ia", "id", "ie", "ig", "ii", "ik", "io", "is", "it", "iu", "ja", "jv", "ka", "kg", "ki", "kj",
    "kk", "kl", "km", "kn", "ko", "kr", "ks", "ku", "kv", "kw", "ky", "la", "lb", "lg", "li", "ln",
    "lo", "lt", "lu", "lv", "mg", "mh", "mi", "mk", "ml", "mn", "mr", "ms", "mt", "my", "na", "nb",
    "nd", "ne", "ng", "nl", "nn", "no", "nr", "nv", "ny", "oc", "oj", "om", "or", "os", "pa", "pi",
    "pl", "ps", "pt", "qu", "rm", "rn", "ro", "ru", "rw", "sa", "sc", "sd", "se", "sg", "si", "sk",
    "sl", "sm", "sn", "so", "sq", "sr", "ss", "st", "su", "sv", "sw", "ta", "te", "tg", "th", "ti",
    "tk", "tl", "tn", "to", "tr", "ts", "tt", "tw", "ty", "ug", "uk", "ur", "uz", "ve", "vi", "vo",
    "wa", "wo", "xh", "yi", "yo", "za", "zh", "zu"};

// A word, then a number or a letter: "Rev A", "Ver 1.1", "Beta 2", "Beta".
constexpr std::array<std::string_view, 11> VERSION_WORDS = {
    "rev",       "ver",  "version", "beta",    "alpha", "proto",
    "prototype", "demo", "sample",  "preview", "v"};
// "Disk 1 of 2", "Disc 2", "Side B", "Tape 1 of 3", "Part 2".
constexpr std::array<std::string_view, 7> DISK_WORDS = {"disk", "disc", "side",    "tape",
                                                        "part", "cart", "cassette"};
// The dump flags: "[!]", "[a]", "[a2]", "[t +2]", "[h Group]", "[cr Group]".
constexpr std::array<std::string_view, 11> FLAG_CODES = {"!", "a", "b",  "h",  "t", "o",
                                                         "f", "p", "cr", "tr", "m"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_upper(c) || is_lower(c); }

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Runs of blanks as one, none at either end.
std::string collapsed(std::string_view text) {
  std::string out;
  for (char c : trim(text)) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words,
               bool ignore_case = false) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) {
    return ignore_case ? equals_ignoring_ascii_case(word, w) : word == w;
  });
}

// Calls item for every part of text between separators, trimmed; false as
// soon as one answers false or a part is empty.
template <typename Item>
bool every_item(std::string_view text, std::string_view separators, Item item) {
  while (true) {
    const std::size_t end = text.find_first_of(separators);
    const std::string_view part = trim(text.substr(0, end));
    if (part.empty() || !item(part)) return false;
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
}

// The letters at the start of text.
std::string_view first_word(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && is_letter(text[n])) ++n;
  return text.substr(0, n);
}

// One of the words, ignoring case, then nothing, or a number or a letter after
// a blank or a dot: "Disk 1", "Disk1", "Rev A", "Ver.1.1", "Beta".
template <std::size_t N>
bool is_word_then_number(std::string_view text, const std::array<std::string_view, N>& words) {
  const std::string_view word = first_word(text);
  if (!is_one_of(word, words, true)) return false;
  std::string_view rest = text.substr(word.size());
  if (rest.empty()) return word.size() > 1;  // "V" alone is no version
  if (rest.front() == ' ' || rest.front() == '.') rest.remove_prefix(1);
  rest = trim(rest);
  return !rest.empty() && (is_digit(rest.front()) || (word.size() > 1 && is_letter(rest.front())));
}

// 1987, 198x, 1987-05, 1987-05-12 (x or ? for what is not known).
bool is_date(std::string_view text) {
  auto digit_or_unknown = [](char c) { return is_digit(c) || c == 'x' || c == 'X' || c == '?'; };
  if (text.size() != 4 && text.size() != 7 && text.size() != 10) return false;
  if (!(text.starts_with("19") || text.starts_with("20"))) return false;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : !digit_or_unknown(text[i])) return false;
  }
  return true;
}

bool is_disk(std::string_view text) { return is_word_then_number(text, DISK_WORDS); }

bool is_version(std::string_view text) { return is_word_then_number(text, VERSION_WORDS); }

bool is_region_code(std::string_view code) { return is_one_of(code, REGION_CODES); }

bool is_language_code(std::string_view code) {
  if (code.size() != 2 || !is_letter(code[0]) || !is_letter(code[1])) return false;
  // "en", "En", "EN"; two capitals that name a country are its region.
  if (is_lower(code[0]) && is_upper(code[1])) return false;
  const char lower[2] = {ascii_lower(code[0]), ascii_lower(code[1])};
  return is_one_of(std::string_view(lower, 2), LANGUAGES);
}

// en, En,Fr,De, en-fr, EN, pt-BR; M3 (several languages).
bool is_language(std::string_view text) {
  if (text.size() >= 2 && text[0] == 'M' && std::all_of(text.begin() + 1, text.end(), is_digit))
    return true;
  return every_item(text, ",+", [](std::string_view item) {
    bool after_language = false;
    return every_item(item, "-", [&](std::string_view part) {
      const bool upper = part.size() == 2 && is_upper(part[0]) && is_upper(part[1]);
      if (!(upper && is_region_code(part)) && is_language_code(part)) {
        after_language = true;
        return true;
      }
      // The region of a language-region pair.
      const bool region = after_language && upper && is_region_code(part);
      after_language = false;
      return region;
    });
  });
}

// Japan, "USA, Europe", JP, EU-US; J, JU, JUE.
bool is_region(std::string_view text) {
  if (text.size() == 1) return REGION_LETTERS.find(text[0]) != std::string_view::npos;
  if (text.size() <= 3 && std::all_of(text.begin(), text.end(), [&](char c) {
        return REGION_LETTERS_COMBINED.find(c) != std::string_view::npos &&
               std::count(text.begin(), text.end(), c) == 1;
      }))
    return true;
  return every_item(text, ",-", [](std::string_view name) {
    return is_region_code(name) || is_one_of(name, REGION_NAMES);
  });
}

bool is_flag(std::string_view text) {
  const std::size_t code_end = text.find_first_of(" 0123456789");
  const std::string_view code = text.substr(0, code_end);
  if (!is_one_of(code, FLAG_CODES)) return false;
  std::string_view rest = text.substr(code.size());
  while (!rest.empty() && is_digit(rest.front())) rest.remove_prefix(1);
  return rest.empty() || rest.front() == ' ';
}

struct ClassSpelling {
  TagClass kind;
  bool (*matches)(std::string_view inside);  // the text within the brackets, trimmed
};

// The classes of a group in "(...)", tried in this order: a date before a
// disk, a version or a language before a region.
constexpr ClassSpelling ROUND_GROUP_CLASSES[] = {
    {TagClass::date, is_date},       {TagClass::disk, is_disk},
    {TagClass::version, is_version}, {TagClass::language, is_language},
    {TagClass::region, is_region},
};

// The extension: from the last dot, when what follows is one word.
std::string_view without_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  const std::string_view extension = name.substr(dot + 1);
  if (extension.empty() || extension.find_first_of(" ()[]") != std::string_view::npos) return name;
  return name.substr(0, dot);
}

// Where the group that ends text's last byte opens, or npos.
std::size_t group_start(std::string_view text) {
  const char close = text.back();
  const char open = close == ')' ? '(' : '[';
  int depth = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == close) ++depth;
    if (text[i] == open && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The first bytes of text, at most room, ending at a word end with no blank
// or separator after it when there is one; else cut in the word.
std::string_view cut_at_word_end(std::string_view text, std::size_t room) {
  if (text.size() <= room) return text;
  std::string_view cut = text.substr(0, room);
  if (text[room] != ' ')
    cut = cut.substr(0, cut.rfind(' ') == std::string_view::npos ? room : cut.rfind(' '));
  while (!cut.empty() && std::string_view(" -,:;/").find(cut.back()) != std::string_view::npos)
    cut.remove_suffix(1);
  return cut.empty() ? trim(text.substr(0, room)) : cut;
}

}  // namespace

TagClass tag_class_of(std::string_view group) {
  if (group.size() < 2) return TagClass::other;
  const std::string_view inside = trim(group.substr(1, group.size() - 2));
  if (group.front() == '[') return is_flag(inside) ? TagClass::flag : TagClass::other;
  for (const ClassSpelling& spelling : ROUND_GROUP_CLASSES)
    if (spelling.matches(inside)) return spelling.kind;
  return TagClass::other;
}

NameParts split_tags(std::string_view text) {
  NameParts parts;
  std::string_view rest = text;
  while (true) {
    rest = trim(rest);
    if (rest.empty() || (rest.back() != ')' && rest.back() != ']')) break;
    const std::size_t start = group_start(rest);
    if (start == std::string_view::npos) break;
    const std::string_view group = rest.substr(start);
    parts.tags.push_back({collapsed(group), tag_class_of(group)});
    rest = rest.substr(0, start);
  }
  std::reverse(parts.tags.begin(), parts.tags.end());
  parts.title = collapsed(rest);
  return parts;
}

NameParts split_file_name(std::string_view long_name) {
  std::string stem(without_extension(long_name));
  if (stem.find(' ') == std::string::npos) std::replace(stem.begin(), stem.end(), '_', ' ');
  return split_tags(stem);
}

std::string fitted_name(const NameParts& parts, const std::vector<bool>& chosen) {
  std::string suffix;
  for (std::size_t t = 0; t < parts.tags.size(); ++t)
    if (chosen[t]) suffix.append(" ").append(parts.tags[t].text);
  std::string name;
  if (parts.title.size() + suffix.size() <= MAX_DISPLAY_NAME_BYTES)
    name = parts.title + suffix;
  else if (suffix.size() < MAX_DISPLAY_NAME_BYTES)
    name =
        std::string(cut_at_word_end(parts.title, MAX_DISPLAY_NAME_BYTES - suffix.size())) + suffix;
  else
    name = (parts.title + suffix).substr(0, MAX_DISPLAY_NAME_BYTES);
  return std::string(trim(name));
}

std::string fitted_display_name(std::string_view name) {
  if (name.size() <= MAX_DISPLAY_NAME_BYTES) return std::string(name);
  const NameParts parts = split_tags(name);
  return fitted_name(parts, std::vector<bool>(parts.tags.size(), true));
}

}  // namespace quorbel
