#include "build/tidy_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "common/text_encoding.h"
#include "build/list_order.h"
#include "scan/display_name.h"

namespace quorbel {

namespace {

// Past this many dropped tags a name tries only the single ones and pairs:
// the choice of tags grows as the powers of two.
constexpr std::size_t MAX_SEARCHED_TAGS = 12;
// A group of names that one tag cannot tell apart is searched further only
// up to this size, since each candidate is held against every other name.
constexpr std::size_t MAX_SEARCHED_GROUP = 256;

constexpr std::array<std::string_view, 35> LANGUAGES = {
    "ar", "bg", "ca", "cs", "da", "de", "el", "en", "es", "et", "eu", "fi",
    "fr", "gl", "he", "hr", "hu", "is", "it", "ja", "ko", "lt", "lv", "nl",
    "no", "pl", "pt", "ro", "ru", "sk", "sl", "sr", "sv", "tr", "zh"};

constexpr std::array<std::string_view, 41> REGIONS = {
    "Argentina", "Asia",        "Australia",     "Austria",      "Belgium",
    "Brazil",    "Canada",      "China",         "Denmark",      "Europe",
    "Finland",   "France",      "Germany",       "Greece",       "Hong Kong",
    "India",     "Ireland",     "Israel",        "Italy",        "Japan",
    "Korea",     "Latin America", "Mexico",      "Netherlands",  "New Zealand",
    "Norway",    "Poland",      "Portugal",      "Russia",       "Scandinavia",
    "South Africa", "Spain",    "Sweden",        "Switzerland",  "Taiwan",
    "UK",        "United Kingdom", "Unknown",    "USA",          "World",
    "Unk"};

// One-letter country codes of the older convention, alone or two or three together.
constexpr std::string_view COUNTRY_LETTERS = "ABCEFGHIJKRSUW";

constexpr std::array<std::string_view, 7> DISK_WORDS = {"disk", "disc", "side", "tape",
                                                        "part", "cart", "cassette"};
constexpr std::array<std::string_view, 9> VERSION_WORDS = {
    "rev", "version", "beta", "alpha", "proto", "prototype", "demo", "sample", "preview"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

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
               bool ignore_case) {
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

// The letters at the start of text.
std::string_view first_word(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && (is_upper(text[n]) || is_lower(text[n]))) ++n;
  return text.substr(0, n);
}

// A word, then nothing, a blank or a digit ("Disk 1 of 2", "Side B", "Rev A", "Beta").
bool begins_with_word(std::string_view text, std::string_view word) {
  return text.size() == word.size() || text[word.size()] == ' ' || is_digit(text[word.size()]);
}

bool is_disk(std::string_view text) {
  const std::string_view word = first_word(text);
  return is_one_of(word, DISK_WORDS, true) && begins_with_word(text, word);
}

bool is_version(std::string_view text) {
  if (text.size() >= 2 && (text[0] == 'v' || text[0] == 'V') && is_digit(text[1])) return true;
  const std::string_view word = first_word(text);
  return is_one_of(word, VERSION_WORDS, true) && begins_with_word(text, word);
}

// en, en-fr, En,Fr,De; M3 (several languages).
bool is_language(std::string_view text) {
  if (text.size() >= 2 && text[0] == 'M' &&
      std::all_of(text.begin() + 1, text.end(), is_digit))
    return true;
  return every_item(text, ",+-", [](std::string_view code) {
    if (code.size() != 2 || !is_lower(code[1])) return false;
    const char lower[2] = {ascii_lower(code[0]), code[1]};
    return (is_lower(code[0]) || is_upper(code[0])) &&
           is_one_of(std::string_view(lower, 2), LANGUAGES, false);
  });
}

// USA, Europe, "USA, Europe", JP, EU-US; U, JU, JUE.
bool is_region(std::string_view text) {
  if (text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) {
        return COUNTRY_LETTERS.find(c) != std::string_view::npos;
      }))
    return !text.empty();
  return every_item(text, ",-", [](std::string_view name) {
    return (name.size() == 2 && is_upper(name[0]) && is_upper(name[1])) ||
           is_one_of(name, REGIONS, false);
  });
}

struct Tag {
  std::string text;  // with its brackets, blanks collapsed
  TagClass kind = TagClass::other;
};

// A file name cut into the title and the tags appended to it.
struct NameParts {
  std::string title;  // empty when the name is only tags
  std::vector<Tag> tags;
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

NameParts split_name(std::string_view long_name) {
  std::string stem(without_extension(long_name));
  if (stem.find(' ') == std::string::npos) std::replace(stem.begin(), stem.end(), '_', ' ');
  NameParts parts;
  std::string_view rest = stem;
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

bool kept_by_class(TagClass kind, unsigned keep) {
  return (kind == TagClass::region && (keep & KEEP_REGION) != 0) ||
         (kind == TagClass::language && (keep & KEEP_LANGUAGE) != 0) ||
         (kind == TagClass::version && (keep & KEEP_VERSION) != 0);
}

// The title and the chosen tags, each after a blank, in 95 bytes: a long
// title gives way to the tags, which tell names apart.
std::string render(const NameParts& parts, const std::vector<bool>& chosen) {
  std::string suffix;
  for (std::size_t t = 0; t < parts.tags.size(); ++t)
    if (chosen[t]) suffix.append(" ").append(parts.tags[t].text);
  std::string name;
  if (parts.title.size() + suffix.size() <= MAX_DISPLAY_NAME_BYTES) {
    name = parts.title + suffix;
  } else if (suffix.size() < MAX_DISPLAY_NAME_BYTES) {
    name = std::string(trim(std::string_view(parts.title).substr(
               0, MAX_DISPLAY_NAME_BYTES - suffix.size()))) + suffix;
  } else {
    name = (parts.title + suffix).substr(0, MAX_DISPLAY_NAME_BYTES);
  }
  return std::string(trim(name));
}

// One name to tidy, as the search for its tags sees it.
struct Candidate {
  std::size_t index = 0;  // into the list
  std::string_view current;
  NameParts parts;
  std::vector<bool> base;           // the tags kept by class
  std::vector<std::size_t> spare;   // the others, which may tell it apart
  std::unordered_set<std::string> tag_texts;
};

// Calls choose(tags) for the subsets of k of the n first numbers in
// lexicographic order until it answers true; true then.
template <typename Choose>
bool for_each_subset(std::size_t n, std::size_t k, Choose choose) {
  std::vector<std::size_t> pick(k);
  for (std::size_t i = 0; i < k; ++i) pick[i] = i;
  while (true) {
    if (choose(pick)) return true;
    std::size_t i = k;
    while (i > 0 && pick[i - 1] == n - k + i - 1) --i;
    if (i == 0) return false;
    ++pick[i - 1];
    for (std::size_t j = i; j < k; ++j) pick[j] = pick[j - 1] + 1;
  }
}

class ListTidier {
 public:
  ListTidier(std::span<const NameToTidy> names, unsigned keep) : names_(names), keep_(keep) {
    result_.reserve(names.size());
    for (const NameToTidy& name : names) result_.emplace_back(name.current);
  }

  std::vector<std::string> run() {
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (!names_[i].tidy) {
        fixed_.insert(result_[i]);
        continue;
      }
      Candidate candidate = make_candidate(i);
      if (candidate.parts.title.empty()) {
        // Only tags: the file's own name, which nothing can tell apart further.
        result_[i] = file_display_name(names_[i].long_name);
        continue;
      }
      const std::size_t at = candidates_.size();
      groups[render(candidate.parts, candidate.base)].push_back(at);
      candidates_.push_back(std::move(candidate));
    }
    for (auto& [name, members] : groups) settle_group(name, members);
    undo_remaining_likeness();
    return std::move(result_);
  }

 private:
  Candidate make_candidate(std::size_t i) const {
    Candidate c;
    c.index = i;
    c.current = names_[i].current;
    c.parts = split_name(names_[i].long_name);
    c.base.assign(c.parts.tags.size(), false);
    for (std::size_t t = 0; t < c.parts.tags.size(); ++t) {
      if (kept_by_class(c.parts.tags[t].kind, keep_))
        c.base[t] = true;
      else if (c.spare.size() < MAX_SEARCHED_TAGS)
        c.spare.push_back(t);
      c.tag_texts.insert(c.parts.tags[t].text);
    }
    return c;
  }

  static std::string_view current(const Candidate& c) { return c.current; }

  // The names of one group share their tidy name. Of two that differed
  // before, one whose tags the other holds all of cannot tell itself apart
  // and leaves it to the other; otherwise each keeps a tag the other lacks.
  void settle_group(const std::string& name, const std::vector<std::size_t>& members) {
    // How many members hold each tag, in all and among those of one current
    // name, answer most questions without a pass over the group.
    std::unordered_map<std::string, std::size_t> holders;
    std::unordered_map<std::string, std::size_t> holders_alike;
    std::unordered_map<std::string_view, std::size_t> currents;
    for (std::size_t m : members) {
      const Candidate& c = candidates_[m];
      ++currents[current(c)];
      for (const std::string& text : c.tag_texts) {
        ++holders[text];
        ++holders_alike[alike_key(c, text)];
      }
    }
    const bool fixed_name = fixed_.contains(name);
    for (std::size_t m : members) {
      const Candidate& c = candidates_[m];
      const Rivals rivals{members, holders, holders_alike,
                          members.size() - currents[current(c)]};
      const bool must_part = (fixed_name && name != current(c)) || has_rival_to_beat(c, rivals);
      if (!must_part) {
        result_[c.index] = name;
        continue;
      }
      const std::optional<std::string> chosen = set_apart(c, rivals);
      result_[c.index] = chosen ? *chosen : std::string(current(c));
    }
  }

  struct Rivals {
    const std::vector<std::size_t>& members;
    const std::unordered_map<std::string, std::size_t>& holders;
    const std::unordered_map<std::string, std::size_t>& holders_alike;
    std::size_t count;  // members of another current name
    // Rivals that hold the tag.
    std::size_t holding(const Candidate& c, const std::string& text) const {
      return holders.at(text) - holders_alike.at(alike_key(c, text));
    }
  };

  static std::string alike_key(const Candidate& c, const std::string& text) {
    return std::string(c.current) + '\0' + text;
  }

  // A rival that lacks one of c's tags: c can tell itself apart, so it must.
  bool has_rival_to_beat(const Candidate& c, const Rivals& rivals) const {
    for (const std::string& text : c.tag_texts)
      if (rivals.holding(c, text) < rivals.count) return true;
    return false;
  }

  bool must_beat(const Candidate& c, const Candidate& other) const {
    if (other.current == c.current) return false;
    return std::any_of(c.tag_texts.begin(), c.tag_texts.end(),
                       [&](const std::string& text) { return !other.tag_texts.contains(text); });
  }

  std::optional<std::string> set_apart(const Candidate& c, const Rivals& rivals) const {
    auto free_of_fixed = [&](const std::string& name) {
      return name == c.current || !fixed_.contains(name);
    };
    auto named = [&](const std::vector<std::size_t>& pick) {
      std::vector<bool> chosen = c.base;
      for (std::size_t p : pick) chosen[c.spare[p]] = true;
      return render(c.parts, chosen);
    };
    // One tag that no rival holds sets c apart from all of them.
    for (std::size_t p = 0; p < c.spare.size(); ++p) {
      if (rivals.holding(c, c.parts.tags[c.spare[p]].text) != 0) continue;
      std::string name = named({p});
      if (free_of_fixed(name)) return name;
    }
    if (rivals.members.size() > MAX_SEARCHED_GROUP) return std::nullopt;
    // Else the fewest tags that some rival to beat lacks, for each of them.
    std::vector<const Candidate*> to_beat;
    for (std::size_t m : rivals.members)
      if (must_beat(c, candidates_[m])) to_beat.push_back(&candidates_[m]);
    auto tells_apart = [&](const std::vector<std::size_t>& pick) {
      return std::all_of(to_beat.begin(), to_beat.end(), [&](const Candidate* other) {
        return std::any_of(pick.begin(), pick.end(), [&](std::size_t p) {
          return !other->tag_texts.contains(c.parts.tags[c.spare[p]].text);
        });
      });
    };
    std::optional<std::string> found;
    for (std::size_t k = 1; k <= c.spare.size() && !found; ++k) {
      for_each_subset(c.spare.size(), k, [&](const std::vector<std::size_t>& pick) {
        if (!tells_apart(pick)) return false;
        std::string name = named(pick);
        if (!free_of_fixed(name)) return false;
        found = std::move(name);
        return true;
      });
    }
    return found;
  }

  // Cuts and names of other groups can still meet: every tidied name that
  // another name of a different origin shares goes back to what it was.
  void undo_remaining_likeness() {
    bool undone = true;
    while (undone) {
      undone = false;
      std::unordered_map<std::string_view, std::vector<std::size_t>> holders;
      for (std::size_t i = 0; i < result_.size(); ++i) holders[result_[i]].push_back(i);
      std::vector<std::size_t> to_undo;
      for (const auto& [name, indexes] : holders) {
        const std::string_view first = names_[indexes.front()].current;
        const bool mixed = std::any_of(indexes.begin(), indexes.end(), [&](std::size_t i) {
          return names_[i].current != first;
        });
        if (!mixed) continue;
        for (std::size_t i : indexes)
          if (result_[i] != names_[i].current) to_undo.push_back(i);
      }
      for (std::size_t i : to_undo) {
        result_[i] = std::string(names_[i].current);
        undone = true;
      }
    }
  }

  std::span<const NameToTidy> names_;
  unsigned keep_;
  std::vector<std::string> result_;
  std::unordered_set<std::string> fixed_;
  std::vector<Candidate> candidates_;
};

}  // namespace

std::optional<unsigned> parse_keep_tags(std::string_view list) {
  unsigned keep = 0;
  const bool named = every_item(list, ",", [&](std::string_view name) {
    if (name == "region")
      keep |= KEEP_REGION;
    else if (name == "language")
      keep |= KEEP_LANGUAGE;
    else if (name == "version")
      keep |= KEEP_VERSION;
    else
      return false;
    return true;
  });
  if (!named) return std::nullopt;
  return keep;
}

TagClass tag_class_of(std::string_view group) {
  if (group.size() < 2) return TagClass::other;
  if (group.front() == '[') return TagClass::flag;
  const std::string_view text = trim(group.substr(1, group.size() - 2));
  if (is_date(text)) return TagClass::date;
  if (is_disk(text)) return TagClass::disk;
  if (is_version(text)) return TagClass::version;
  if (is_language(text)) return TagClass::language;
  if (is_region(text)) return TagClass::region;
  return TagClass::other;
}

std::string tidy_name(std::string_view long_name, unsigned keep) {
  const NameParts parts = split_name(long_name);
  if (parts.title.empty()) return file_display_name(long_name);
  std::vector<bool> chosen(parts.tags.size());
  for (std::size_t t = 0; t < parts.tags.size(); ++t)
    chosen[t] = kept_by_class(parts.tags[t].kind, keep);
  return render(parts, chosen);
}

std::vector<std::string> tidy_names(std::span<const NameToTidy> names, unsigned keep) {
  return ListTidier(names, keep).run();
}

void tidy_new_names(RomTable& table, const RomTable& old_entries,
                    std::span<const RomEntry> unchecked, unsigned keep) {
  if (table.long_names.size() != table.count()) return;
  const PathIndex old_index(old_entries);
  std::vector<NameToTidy> names(table.count());
  for (std::size_t i = 0; i < table.count(); ++i) {
    const RomEntry& entry = table.entries[i];
    names[i] = {display_name_of(entry), table.long_names[i],
                old_index.find(short_path_of(entry)) < 0};
  }
  for (const RomEntry& entry : unchecked) names.push_back({display_name_of(entry), {}, false});
  const std::vector<std::string> tidied = tidy_names(names, keep);
  for (std::size_t i = 0; i < table.count(); ++i)
    if (names[i].tidy) set_display_name(table.entries[i], tidied[i]);
}

}  // namespace quorbel
