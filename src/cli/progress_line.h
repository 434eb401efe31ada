// One line on a terminal that is rewritten in place and erased at the end.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace quorbel {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // At most this many redraws a second: more only make the terminal work.
  static constexpr Clock::duration REDRAW_INTERVAL = std::chrono::milliseconds(100);
  // The width taken when the terminal does not tell its own.
  static constexpr int DEFAULT_COLUMNS = 80;

  // Null: the line is never shown. columns: the terminal's width, 0 when unknown.
  ProgressLine(std::FILE* terminal, int columns)
      : terminal_(terminal), columns_(columns > 0 ? columns : DEFAULT_COLUMNS) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool enabled() const { return terminal_ != nullptr; }
  // Replaces what the line shows, cut to the terminal's width, unless it was
  // drawn less than REDRAW_INTERVAL before now.
  void show(std::string_view text, Clock::time_point now);
  // Leaves the cursor at the start of an empty line, as before the first show.
  void clear();

 private:
  std::FILE* terminal_;
  int columns_;
  std::size_t shown_columns_ = 0;
  bool drawn_ = false;
  Clock::time_point drawn_at_;
};

}  // namespace quorbel
