// Lines bound for the log box, gathered between the moments the box takes
// them. Every insertion into a long multi-line edit box costs a re-layout and
// a repaint, so a box fed line by line keeps the window busy for minutes with
// tens of thousands of lines.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorbel {

class LogBatch {
 public:
  using Clock = std::chrono::steady_clock;
  // The longest that gathered lines wait while the window keeps being pumped.
  static constexpr std::chrono::milliseconds INTERVAL{100};

  // The line and its CR LF go after the lines gathered so far.
  void add(std::u16string_view line);
  // Lines wait, and the last take was at least INTERVAL before now.
  bool due(Clock::time_point now) const;
  // Everything gathered, in order; the batch is empty again and now is the last take.
  std::u16string take(Clock::time_point now);

 private:
  std::u16string pending_;
  Clock::time_point last_take_{};
};

}  // namespace quorbel
