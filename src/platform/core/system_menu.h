// Choosing an item of a window's system menu, as a user would.
#pragma once

#include <string>

#include "platform/win16.h"

namespace platform {

// Posts WM_SYSCOMMAND with the item's id when the item exists and is enabled.
bool chooseSystemMenuItem(HWND window, UINT id);
// The id of the item whose text is exactly `text`; 0 when there is none.
UINT systemMenuItemByText(HWND window, const std::string& text);
// The user drags an icon to a new place on the screen.
void moveIconTo(HWND window, int x, int y);

}  // namespace platform
