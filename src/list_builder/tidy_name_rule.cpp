#include "list_builder/tidy_name_rule.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "common/text_encoding.h"
#include "formats/path_index.h"
#include "scan/name_tags.h"
#include "scan/display_name.h"

namespace quorbel {

namespace {

// Past this many dropped tags a name tries only the single ones and pairs:
// the choice of tags grows as the powers of two.
constexpr std::size_t MAX_SEARCHED_TAGS = 12;
// A group of names that one tag cannot tell apart is searched further only
// up to this size, since each candidate is held against every other name.
constexpr std::size_t MAX_SEARCHED_GROUP = 256;

bool kept_by_class(TagClass kind, unsigned keep) {
  return (kind == TagClass::region && (keep & KEEP_REGION) != 0) ||
         (kind == TagClass::language && (keep & KEEP_LANGUAGE) != 0) ||
         (kind == TagClass::version && (keep & KEEP_VERSION) != 0);
}

// One name to tidy, as the search for its tags sees it.
struct Candidate {
  std::size_t index = 0;  // into the list
  std::string_view current;
  NameParts parts;
  std::vector<bool> base;          // the tags kept by class
  std::vector<std::size_t> spare;  // the others, which may tell it apart, as tried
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
    // At most one group and one candidate per name: neither table grows.
    groups.reserve(names_.size());
    candidates_.reserve(names_.size());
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
      groups[fitted_name(candidate.parts, candidate.base)].push_back(at);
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
    c.parts = split_file_name(names_[i].long_name);
    c.base.assign(c.parts.tags.size(), false);
    for (std::size_t t = 0; t < c.parts.tags.size(); ++t) {
      if (kept_by_class(c.parts.tags[t].kind, keep_))
        c.base[t] = true;
      else
        c.spare.push_back(t);
      c.tag_texts.insert(c.parts.tags[t].text);
    }
    // Tried in the order of their classes (a region first, a dump flag last),
    // the leftmost first within a class.
    std::stable_sort(c.spare.begin(), c.spare.end(), [&](std::size_t a, std::size_t b) {
      return c.parts.tags[a].kind < c.parts.tags[b].kind;
    });
    if (c.spare.size() > MAX_SEARCHED_TAGS) c.spare.resize(MAX_SEARCHED_TAGS);
    return c;
  }

  static std::string_view current(const Candidate& c) { return c.current; }

  // The names of one group share their tidy name. Of two that differed
  // before, one whose tags the other holds all of cannot tell itself apart
  // and leaves it to the other; otherwise each keeps a tag the other lacks.
  void settle_group(const std::string& name, const std::vector<std::size_t>& members) {
    const bool fixed_name = fixed_.contains(name);
    // A name alone in its group has no rival: it takes the group's name
    // unless a name kept as it is holds that already.
    if (members.size() == 1 && !(fixed_name && name != current(candidates_[members[0]]))) {
      result_[candidates_[members[0]].index] = name;
      return;
    }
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
    for (std::size_t m : members) {
      const Candidate& c = candidates_[m];
      const Rivals rivals{members, holders, holders_alike, members.size() - currents[current(c)]};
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
      return fitted_name(c.parts, chosen);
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
      holders.reserve(result_.size());
      for (std::size_t i = 0; i < result_.size(); ++i) holders[result_[i]].push_back(i);
      std::vector<std::size_t> to_undo;
      for (const auto& [name, indexes] : holders) {
        const std::string_view first = names_[indexes.front()].current;
        const bool mixed = std::any_of(indexes.begin(), indexes.end(),
                                       [&](std::size_t i) { return names_[i].current != first; });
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
  while (true) {
    const std::size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    if (name == "region")
      keep |= KEEP_REGION;
    else if (name == "language")
      keep |= KEEP_LANGUAGE;
    else if (name == "version")
      keep |= KEEP_VERSION;
    else
      return std::nullopt;
    if (comma == std::string_view::npos) return keep;
    list.remove_prefix(comma + 1);
  }
}

std::string tidy_name(std::string_view long_name, unsigned keep) {
  const NameParts parts = split_file_name(long_name);
  if (parts.title.empty()) return file_display_name(long_name);
  std::vector<bool> chosen(parts.tags.size());
  for (std::size_t t = 0; t < parts.tags.size(); ++t)
    chosen[t] = kept_by_class(parts.tags[t].kind, keep);
  return fitted_name(parts, chosen);
}

std::vector<std::string> tidy_names(std::span<const NameToTidy> names, unsigned keep) {
  return ListTidier(names, keep).run();
}

void tidy_table_names(RomTable& table, const std::vector<bool>& tidy,
                      std::span<const RomEntry> unchecked, unsigned keep) {
  if (table.long_names.size() != table.count()) return;
  std::vector<NameToTidy> names(table.count());
  for (std::size_t i = 0; i < table.count(); ++i)
    names[i] = {display_name_of(table.entries[i]), table.long_names[i], tidy[i]};
  for (const RomEntry& entry : unchecked) names.push_back({display_name_of(entry), {}, false});
  const std::vector<std::string> tidied = tidy_names(names, keep);
  for (std::size_t i = 0; i < table.count(); ++i)
    if (names[i].tidy) set_display_name(table.entries[i], tidied[i]);
}

}  // namespace quorbel
