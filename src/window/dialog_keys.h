// What IsDialogMessageW asks of a window that is no dialog.
#pragma once

#include <windows.h>

namespace quorbel {

// WM_NEXTDLGCTL: the control named (a label's access key) or the next or
// previous one in the tab order (Tab out of a box that keeps Tab) takes the
// focus, which a plain window would leave undone.
void focus_next_control(HWND window, WPARAM wparam, LPARAM lparam);

}  // namespace quorbel
