// The popup a window's system menu opens in: a window of the platform's own, listing the
// menu's items, that runs a modal loop until the user picks an enabled item (then the
// owner gets WM_SYSCOMMAND with its id, after the popup is gone) or dismisses it.
#pragma once

#include "platform/win16.h"

namespace platform {

// Posted by a display backend to an open popup when the user presses a button anywhere
// outside it: the menu closes with nothing chosen. Internal to the platform.
constexpr UINT kPopupDismissMessage = 0x0390;

// Opens the system menu of `window` with its top left corner at `screenPoint` (moved
// so that it stays on the screen) and returns once it is closed. Does nothing while
// another popup is open.
void trackSystemMenu(HWND window, POINT screenPoint);

// The open popup; 0 when there is none.
HWND openPopupMenu();
// The window that was active when the open popup opened (0 when none was, or no popup
// is open): a menu holds the keyboard but is never the active window itself.
HWND activeUnderPopupMenu();
// Where item `index` of the open popup lies in its client area; false when the index
// is out of range or no popup is open.
bool popupMenuItemRect(int index, RECT* rect);

}  // namespace platform
