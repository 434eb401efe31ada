// The names editor: a second window over every line of the card's list, in
// which display names are typed, tidied or taken from DAT files, then saved
// as names import saves them.
#pragma once

#include <windows.h>

#include "window/window_state.h"

namespace quorbel {

// Opens the editor on the list of the program folder, the main window
// (owner) disabled until it closes; a list that cannot be read opens
// nothing and says why.
void open_names_editor(WindowState& state, HWND owner);

}  // namespace quorbel
