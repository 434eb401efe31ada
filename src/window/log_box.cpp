#include "window/log_box.h"

#include "window/window_text.h"

namespace quorbel {

void LogBox::attach(HWND box) {
  box_ = box;
  // 0: as much text as memory holds.
  SendMessageW(box_, EM_SETLIMITTEXT, 0, 0);
}

void LogBox::clear() { SetWindowTextW(box_, L""); }

void LogBox::append(std::u16string_view line) { batch_.add(line); }

void LogBox::show_due() {
  const LogBatch::Clock::time_point now = LogBatch::Clock::now();
  if (batch_.due(now)) insert_at_end(batch_.take(now));
}

void LogBox::show_all() { insert_at_end(batch_.take(LogBatch::Clock::now())); }

std::u16string LogBox::text() const { return window_text(box_); }

void LogBox::insert_at_end(const std::u16string& text) {
  if (text.empty()) return;
  // With ES_AUTOVSCROLL the caret at the end keeps the newest line in view.
  const int end = GetWindowTextLengthW(box_);
  SendMessageW(box_, EM_SETSEL, end, end);
  SendMessageW(box_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace quorbel
