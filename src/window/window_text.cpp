/*
 * Copies a window's text into a buffer sized from its reported length.
 */
#include "window/window_text.h"

namespace quorbel {

std::u16string window_text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // One unit more, as GetWindowTextW counts the terminator in its limit.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()),
                                 static_cast<int>(text.size()));
  // The reported length may exceed the text, so the count copied decides.
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

}  // namespace quorbel
