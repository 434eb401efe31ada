// The open-file dialog that chooses DAT files, for a run and for the names
// editor alike.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "frontend/ui_strings.h"

namespace quorbel {

// Several files at a time (Logiqx XML or ClrMamePro: "*.dat", "*.xml"), the
// dialog opened in folder under title: their paths (UTF-8, as the file
// system takes them), in the dialog's order; none when it is cancelled. A
// choice whose names do not fit the dialog's buffer is said in a message
// box, never cut, and none is given.
std::vector<std::string> choose_dat_files(HWND owner, const UiStrings& strings,
                                          const wchar_t* title, const std::u16string& folder);

}  // namespace quorbel
