#include "names/list_scan_order.h"

#include <functional>
#include <queue>
#include <string_view>
#include <vector>

namespace quorbel {

void restore_scan_order(RomTable& entries, std::span<const ListItem> lines) {
  const std::size_t count = entries.count();
  // An edge from each line's entry to the entry of the next line of its run.
  std::vector<std::vector<int>> after(count);
  std::vector<int> before_count(count, 0);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const ListItem& a = lines[i - 1];
    const ListItem& b = lines[i];
    if (a.section != b.section || a.entry_index == b.entry_index) continue;
    const auto ea = static_cast<std::size_t>(a.entry_index);
    const auto eb = static_cast<std::size_t>(b.entry_index);
    if (folder_of(entries.entries[ea]) != folder_of(entries.entries[eb])) continue;
    after[ea].push_back(b.entry_index);
    ++before_count[eb];
  }

  // Entries are numbered by their first line: the smallest free one goes next.
  std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
  for (std::size_t e = 0; e < count; ++e)
    if (before_count[e] == 0) ready.push(static_cast<int>(e));
  std::vector<bool> placed(count, false);
  std::size_t oldest_unplaced = 0;
  for (int rank = 0; static_cast<std::size_t>(rank) < count; ++rank) {
    while (!ready.empty() && placed[static_cast<std::size_t>(ready.top())]) ready.pop();
    if (ready.empty()) {
      // Only a cycle is left: it is broken at its earliest entry.
      while (placed[oldest_unplaced]) ++oldest_unplaced;
      ready.push(static_cast<int>(oldest_unplaced));
    }
    const auto e = static_cast<std::size_t>(ready.top());
    ready.pop();
    placed[e] = true;
    entries.entries[e].scan_index = rank;
    for (int next : after[e])
      if (--before_count[static_cast<std::size_t>(next)] == 0) ready.push(next);
  }
}

}  // namespace quorbel
