// One line on a terminal that is rewritten in place and erased at the end.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quorbel {

class ProgressLine {
 public:
  // Null: the line is never shown.
  explicit ProgressLine(std::FILE* terminal) : terminal_(terminal) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool enabled() const { return terminal_ != nullptr; }
  // Replaces what the line shows.
  void show(std::string_view text);
  // Leaves the cursor at the start of an empty line, as before the first show.
  void clear();

 private:
  std::FILE* terminal_;
  std::size_t shown_columns_ = 0;
};

}  // namespace quorbel
