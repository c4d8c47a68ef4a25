// Choosing an item of a window's system menu, as a user would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform {

// Posts WM_SYSCOMMAND with the item's id when the item exists and is enabled.
bool chooseSystemMenuItem(HWND window, UINT id);
// The id of the item whose text is exactly `text`; 0 when there is none.
UINT systemMenuItemByText(HWND window, const std::string& text);
// Counts every edit of any menu, so that a copy shown elsewhere (a panel's menu) can tell
// cheaply whether it is still current.
std::uint64_t menuRevision();
struct SystemMenuEntry {
  UINT id = 0;
  std::string text;
  UINT flags = 0;  // MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED
};
// The items of the window's system menu as they are now; empty when it has none.
std::vector<SystemMenuEntry> systemMenuEntries(HWND window);
// The user drags an icon to a new place on the screen.
void moveIconTo(HWND window, int x, int y);

}  // namespace platform
