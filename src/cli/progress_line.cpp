#include "cli/progress_line.h"

#include <algorithm>

#include "cli/console_text.h"

namespace quorbel {

namespace {

bool starts_character(unsigned char c) { return (c & 0xC0) != 0x80; }

// The text's first characters that fit the columns, never half a character.
std::string_view first_columns(std::string_view text, std::size_t columns) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (starts_character(static_cast<unsigned char>(text[i])) && seen++ == columns)
      return text.substr(0, i);
  }
  return text;
}

}  // namespace

// Blanks rather than an escape sequence: every console understands them. The
// last column stays free: some consoles wrap as soon as it is written.
void ProgressLine::show(std::string_view text, Clock::time_point now) {
  if (terminal_ == nullptr) return;
  if (drawn_ && now - drawn_at_ < REDRAW_INTERVAL) return;
  drawn_ = true;
  drawn_at_ = now;
  const std::string_view fitted =
      first_columns(text, static_cast<std::size_t>(std::max(columns_ - 1, 1)));
  std::string line = "\r";
  line += fitted;
  const std::size_t columns = columns_of(fitted);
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
  drawn_ = false;
}

}  // namespace quorbel
