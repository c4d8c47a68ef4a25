// What the runner and tests may ask about open dialogs, and the picture of one.
#pragma once

#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace platform {

// Open dialogs, innermost last.
std::vector<HWND> openDialogWindows();
// The control of an open dialog with that id (the first one in template order); 0 when
// there is none.
HWND dialogControl(HWND dialog, int id);
// Where a control lies in its dialog's client area.
RECT dialogControlRect(HWND control);
// The control with the focus in that dialog; 0 when none has it.
HWND dialogFocus(HWND dialog);
// Moves the focus as Tab does (an edit field gets its whole text selected).
void focusAsTab(HWND control);

}  // namespace platform
