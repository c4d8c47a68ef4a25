// What the runner and tests may ask about open dialogs, and the picture of one.
#pragma once

#include <string>
#include <vector>

#include "platform/pixels/surface.h"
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
// What every dialog loop does with a message before it dispatches it: the dialog keyboard,
// and dropping input to a disabled dialog. True when the message is dealt with.
bool translateDialogMessage(const MSG& msg);
// Hands the open dialogs' changed pixels to the backend.
void presentDirtyDialogs();
// Moves the focus as Tab does (an edit field gets its whole text selected).
void focusAsTab(HWND control);

}  // namespace platform
