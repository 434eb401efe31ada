// The timing loop of the benchmarks: every measure runs once to warm the
// cache and to show what it does, then all of them in turn, round after
// round, so that a disturbance of the machine falls on each alike; the
// median of each is reported.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace rounds {

struct Measure {
  const char* label;
  std::function<long()> run;        // its result shows what it did
  std::function<void()> prepare{};  // before every run, outside the time
  std::vector<double> ms{};

  double median_ms() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

// The number of rounds from the first argument, else `fallback`.
inline int count(int argc, char** argv, int fallback = 9) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// Runs the warm-up, printing what each measure gave, then the rounds.
inline void run(std::span<Measure> measures, int rounds) {
  const auto once = [](Measure& m) {
    if (m.prepare) m.prepare();
    const auto start = std::chrono::steady_clock::now();
    const long result = m.run();
    m.ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    return result;
  };
  for (Measure& m : measures) {
    std::printf("%-40s %ld\n", m.label, once(m));
    m.ms.clear();
  }
  for (int round = 0; round < rounds; ++round)
    for (Measure& m : measures) once(m);
}

// One line per measure: its median and what `relative` makes of it.
inline void print_medians(std::span<const Measure> measures, int rounds,
                          const std::function<std::string(double ms)>& relative) {
  std::printf("median of %d rounds, warm cache:\n", rounds);
  for (const Measure& m : measures) {
    const double ms = m.median_ms();
    std::printf("  %-40s %8.1f ms  %s\n", m.label, ms, relative(ms).c_str());
  }
}

}  // namespace rounds
