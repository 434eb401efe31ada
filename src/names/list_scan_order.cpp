#include "names/list_scan_order.h"

#include <functional>
#include <queue>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbel {

void restore_scan_order(RomTable& entries, std::span<const ListItem> lines) {
  const std::size_t count = entries.count();
  // An edge from each line's entry to the entry of the next line of its run,
  // in line order.
  std::vector<std::pair<int, int>> edges;
  edges.reserve(lines.size());
  std::vector<int> before_count(count, 0);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const ListItem& a = lines[i - 1];
    const ListItem& b = lines[i];
    if (a.section != b.section || a.entry_index == b.entry_index) continue;
    const auto ea = static_cast<std::size_t>(a.entry_index);
    const auto eb = static_cast<std::size_t>(b.entry_index);
    if (folder_of(entries.entries[ea]) != folder_of(entries.entries[eb])) continue;
    edges.emplace_back(a.entry_index, b.entry_index);
    ++before_count[eb];
  }
  // The edges of entry e are after[first[e]] to after[first[e + 1]], in line
  // order: one array for all, not one per entry.
  std::vector<std::size_t> first(count + 1, 0);
  for (const auto& [from, to] : edges) ++first[static_cast<std::size_t>(from) + 1];
  for (std::size_t e = 0; e < count; ++e) first[e + 1] += first[e];
  std::vector<int> after(edges.size());
  {
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (const auto& [from, to] : edges) after[next[static_cast<std::size_t>(from)]++] = to;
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
    for (std::size_t k = first[e]; k < first[e + 1]; ++k)
      if (--before_count[static_cast<std::size_t>(after[k])] == 0) ready.push(after[k]);
  }
}

}  // namespace quorbel
