// Menus: the system menu of a window with the desktop's standard items, which the
// program edits by command or by position. Choosing an item posts WM_SYSCOMMAND.
#include <algorithm>
#include <cstring>

#include "platform/core/system_menu.h"
#include "platform/core/window_manager.h"
#include "platform/kernel/whole_characters.h"

namespace platform {
namespace {

// Goes up when items are inserted, deleted or reset and when their flags really change, so a
// caller can compare menuRevision values to learn whether a copy it holds is stale. Creating a
// window's menu for the first time does not count.
std::uint64_t editCount = 0;

Menu standardSystemMenu() {
  Menu menu;
  menu.items = {{SC_RESTORE, "&Restore", 0}, {SC_MOVE, "&Move", 0},
                {SC_SIZE, "&Size", 0},       {SC_MINIMIZE, "Mi&nimize", 0},
                {SC_MAXIMIZE, "Ma&ximize", 0}, {0, "", MF_SEPARATOR},
                {SC_CLOSE, "&Close", 0}};
  return menu;
}

Menu* findMenu(HMENU handle) {
  auto& menus = windowManager().menus;
  auto it = menus.find(handle);
  return it == menus.end() ? nullptr : &it->second;
}

// The index of the item named by position or by command; -1 when there is none.
int itemIndex(const Menu& menu, UINT position, UINT flags) {
  // Without MF_BYPOSITION the number is a command. Positions count separators, so in the standard
  // menu 5 is the separator and 6 is Close; the command search skips separators, whose id is 0.
  if (flags & MF_BYPOSITION) {
    return position < menu.items.size() ? static_cast<int>(position) : -1;
  }
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    if (!(menu.items[i].flags & MF_SEPARATOR) && menu.items[i].id == position) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

bool chooseSystemMenuItem(HWND window, UINT id) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return false;
  // This call creates the menu if the window has none yet, so an item can be chosen before the
  // program has asked for the menu.
  HMENU handle = GetSystemMenu(window, FALSE);
  Menu* menu = findMenu(handle);
  if (menu == nullptr) return false;
  int index = itemIndex(*menu, id, MF_BYCOMMAND);
  if (index < 0 || (menu->items[index].flags & (MF_GRAYED | MF_DISABLED))) return false;
  // Posted, not sent: the command waits in the queue, and true means that it was queued, not that
  // it was carried out.
  return PostMessage(window, WM_SYSCOMMAND, id, 0) != FALSE;
}

// The text must match exactly, ampersand included: "&Close" finds the standard item and "Close"
// does not. The first match wins, and grayed items are found too.
UINT systemMenuItemByText(HWND window, const std::string& text) {
  Menu* menu = findMenu(GetSystemMenu(window, FALSE));
  if (menu == nullptr) return 0;
  for (const MenuItem& item : menu->items) {
    if (!(item.flags & MF_SEPARATOR) && item.text == text) return item.id;
  }
  return 0;
}

std::uint64_t menuRevision() { return editCount; }

std::vector<SystemMenuEntry> systemMenuEntries(HWND window) {
  std::vector<SystemMenuEntry> entries;
  Menu* menu = findMenu(GetSystemMenu(window, FALSE));
  if (menu == nullptr) return entries;
  for (const MenuItem& item : menu->items) entries.push_back({item.id, item.text, item.flags});
  return entries;
}

void moveIconTo(HWND window, int x, int y) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return;
  w->minPosition = POINT{x, y};
  // The position is kept even while the window is not iconic; the native window moves at once only
  // when it is.
  w->minPositionIsDefault = false;
  if (w->iconic) backend().moveWindow(w->native, x, y);
}

}  // namespace platform

using platform::windowManager;

HMENU GetSystemMenu(HWND window, BOOL revert) {
  platform::Window* w = windowManager().findOwn(window);
  if (w == nullptr) return 0;
  // The menu is made on first request. With revert set, a window without one still gets the
  // standard menu, though the result is 0.
  if (w->systemMenu == 0) {
    HMENU handle = windowManager().newMenuHandle();
    if (handle == 0) return 0;
    windowManager().menus[handle] = platform::standardSystemMenu();
    w->systemMenu = handle;
  } else if (revert) {
    // Assigning into the same map entry keeps the handle valid, so a program that stored it sees
    // the standard items again.
    windowManager().menus[w->systemMenu] = platform::standardSystemMenu();
    ++platform::editCount;
  }
  return revert ? 0 : w->systemMenu;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idNewItem, LPCSTR text) {
  platform::Menu* m = platform::findMenu(menu);
  if (m == nullptr) return FALSE;
  platform::MenuItem item;
  item.id = (flags & MF_SEPARATOR) ? 0 : idNewItem;
  item.text = (flags & MF_SEPARATOR) || text == nullptr ? "" : text;
  // MF_BYPOSITION is left out because it says how to find the place and is no state of the item.
  item.flags = flags & (MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED);
  int index = platform::itemIndex(*m, position, flags);
  if (index < 0) {
    // By position past the end appends; by an unknown command fails.
    if (!(flags & MF_BYPOSITION)) return FALSE;
    index = static_cast<int>(m->items.size());
  }
  // The new item goes before the one found; an index equal to the size puts it at the end.
  m->items.insert(m->items.begin() + index, item);
  ++platform::editCount;
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idNewItem, LPCSTR text) {
  // No item is expected at position 0xFFFF, so the lookup gives -1 and InsertMenu appends.
  return InsertMenu(menu, 0xFFFF, flags | MF_BYPOSITION, idNewItem, text);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  platform::Menu* m = platform::findMenu(menu);
  if (m == nullptr) return FALSE;
  int index = platform::itemIndex(*m, position, flags);
  if (index < 0) return FALSE;
  m->items.erase(m->items.begin() + index);
  ++platform::editCount;
  return TRUE;
}

// The check argument carries both the lookup mode and the new state. The result is the state
// before the call, or -1 when the menu or item is not found.
int CheckMenuItem(HMENU menu, UINT idItem, UINT check) {
  platform::Menu* m = platform::findMenu(menu);
  if (m == nullptr) return -1;
  int index = platform::itemIndex(*m, idItem, check);
  if (index < 0) return -1;
  UINT& itemFlags = m->items[index].flags;
  int previous = (itemFlags & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
  UINT flags = static_cast<UINT>((itemFlags & ~MF_CHECKED) | (check & MF_CHECKED));
  // Setting a mark that is already there leaves the revision alone, so repeated calls cause no
  // needless refresh.
  if (flags != itemFlags) ++platform::editCount;
  itemFlags = flags;
  return previous;
}

int EnableMenuItem(HMENU menu, UINT idItem, UINT enable) {
  platform::Menu* m = platform::findMenu(menu);
  if (m == nullptr) return -1;
  int index = platform::itemIndex(*m, idItem, enable);
  if (index < 0) return -1;
  UINT& itemFlags = m->items[index].flags;
  int previous = static_cast<int>(itemFlags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together: enabling a grayed item passes neither, which clears them, and
  // the call returns MF_GRAYED as the earlier state.
  UINT flags = (itemFlags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  if (flags != itemFlags) ++platform::editCount;
  itemFlags = flags;
  return previous;
}

int GetMenuItemCount(HMENU menu) {
  platform::Menu* m = platform::findMenu(menu);
  return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  platform::Menu* m = platform::findMenu(menu);
  if (m == nullptr || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) {
    // A separator is a valid position and gives its id 0, so 0xFFFF is kept for a bad menu or
    // position.
    return 0xFFFF;
  }
  return m->items[position].id;
}

int GetMenuString(HMENU menu, UINT idItem, LPSTR buffer, int maxCount, UINT flags) {
  platform::Menu* m = platform::findMenu(menu);
  if (m == nullptr || buffer == nullptr || maxCount <= 0) return 0;
  int index = platform::itemIndex(*m, idItem, flags);
  if (index < 0) {
    // A missing item empties the buffer, while a bad menu handle returns before the buffer is
    // touched.
    buffer[0] = '\0';
    return 0;
  }
  const std::string& text = m->items[index].text;
  // One byte is held back for the terminator: a maxCount of 8 passes a limit of 7.
  std::size_t length =
      platform::wholeCharacterLength(text.c_str(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

UINT GetMenuState(HMENU menu, UINT idItem, UINT flags) {
  platform::Menu* m = platform::findMenu(menu);
  if (m == nullptr) return 0xFFFF;
  int index = platform::itemIndex(*m, idItem, flags);
  return index < 0 ? 0xFFFF : m->items[index].flags;
}
