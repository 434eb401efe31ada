// The whole text of a window or control, however long.
#pragma once

#include <windows.h>

#include <string>

namespace quorbel {

std::u16string window_text(HWND window);

}  // namespace quorbel
