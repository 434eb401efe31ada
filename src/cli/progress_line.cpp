#include "cli/progress_line.h"

#include <algorithm>

#include "cli/console_text.h"

namespace quorbel {

namespace {

// Columns that a UTF-8 text takes, one per character.
std::size_t columns_of(std::string_view text) {
  std::size_t columns = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++columns;
  return columns;
}

}  // namespace

// Blanks rather than an escape sequence: every console understands them.
void ProgressLine::show(std::string_view text) {
  if (terminal_ == nullptr) return;
  std::string line = "\r";
  line += text;
  const std::size_t columns = columns_of(text);
  // A shorter text blanks out the end of the longer one.
  if (columns < shown_columns_) line.append(shown_columns_ - columns, ' ');
  write_text(terminal_, line);
  std::fflush(terminal_);
  shown_columns_ = std::max(columns, shown_columns_);
}

void ProgressLine::clear() {
  if (terminal_ == nullptr || shown_columns_ == 0) return;
  std::string line = "\r";
  line.append(shown_columns_, ' ');
  line += '\r';
  write_text(terminal_, line);
  std::fflush(terminal_);
  shown_columns_ = 0;
}

}  // namespace quorbel
