#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "list_builder/tidy_name_rule.h"
#include "scan/display_name.h"

namespace quorbel::fuzz {

namespace {

// Every pair of names is compared, so a list is kept short.
constexpr std::size_t MAX_NAMES = 200;

}  // namespace

std::string check_tidy_names(std::span<const std::uint8_t> data) {
  if (data.empty()) return {};
  const unsigned keep = data[0] & (KEEP_REGION | KEEP_LANGUAGE | KEEP_VERSION);
  const std::string_view text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);
  // One name a line; a line that begins with "=" is a name kept as it is,
  // any other the long name of a file that a scan names by its display name.
  std::vector<std::string> lines, currents;
  for (std::size_t start = 0; start <= text.size() && lines.size() < MAX_NAMES;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<NameToTidy> names;
  for (const std::string& line : lines) {
    const bool kept = line.starts_with('=');
    currents.push_back(kept ? line.substr(1, DISPLAY_NAME_SIZE) : file_display_name(line));
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    names.push_back({currents[i], lines[i], !lines[i].starts_with('=')});

  for (const NameToTidy& name : names) {
    if (!name.tidy) continue;
    const std::string alone = tidy_name(name.long_name, keep);
    if (alone.empty() && !name.long_name.empty()) return "a tidy name is empty";
    if (alone.size() > MAX_DISPLAY_NAME_BYTES) return "a tidy name is longer than 95 bytes";
  }
  const std::vector<std::string> tidied = tidy_names(names, keep);
  if (tidied.size() != names.size()) return "tidy_names gave another number of names";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].tidy && tidied[i] != names[i].current) return "a kept name changed";
    if (tidied[i] != names[i].current && tidied[i].size() > MAX_DISPLAY_NAME_BYTES)
      return "a tidied name is longer than 95 bytes";
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (names[i].current != names[j].current && tidied[i] == tidied[j])
        return "two names that differed became alike: " + tidied[i];
  }
  return {};
}

}  // namespace quorbel::fuzz
