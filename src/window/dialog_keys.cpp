/*
 * Carries out a WM_NEXTDLGCTL request by moving the keyboard focus.
 */
#include "window/dialog_keys.h"

namespace quorbel {

void focus_next_control(HWND window, WPARAM wparam, LPARAM lparam) {
  // With a nonzero low word in lparam, wparam is a window handle; otherwise a nonzero wparam means
  // backwards.
  HWND next = LOWORD(lparam) != 0 ? reinterpret_cast<HWND>(wparam)
                                  : GetNextDlgTabItem(window, GetFocus(), wparam != 0);
  if (next != nullptr) SetFocus(next);
}

}  // namespace quorbel
