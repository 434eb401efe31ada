// The window's log box: every line of a run and its closing lines, however
// many. Lines are gathered and go into the box a batch at a time, whenever
// the window is pumped and the last batch is old enough, and all at the end
// of a run.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "window/log_batch.h"

namespace quorbel {

class LogBox {
 public:
  // Takes over the created edit box and lifts its text limit: the box's
  // default stops a long log short of its closing lines.
  void attach(HWND box);
  HWND handle() const { return box_; }

  void clear();
  // Gathers the line; it goes into the box at the next show.
  void append(std::u16string_view line);
  // The gathered lines, when they are due.
  void show_due();
  void show_all();
  // The whole text of the box.
  std::u16string text() const;

 private:
  void insert_at_end(const std::u16string& text);

  HWND box_ = nullptr;
  LogBatch batch_;
};

}  // namespace quorbel
