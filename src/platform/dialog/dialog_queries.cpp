/*
 * Answers questions about open dialogs by window handle, giving out handles and copies rather than
 * the records, which last only as long as their dialog. An unknown handle yields 0 or an empty
 * rectangle.
 */
#include "platform/dialog/dialog_queries.h"

#include "platform/dialog/dialog_state.h"

namespace platform {

std::vector<HWND> openDialogWindows() {
  std::vector<HWND> out;
  for (OpenDialog* d : openDialogList()) out.push_back(d->window);
  return out;
}

HWND dialogControl(HWND dialog, int id) {
  OpenDialog* d = findDialog(dialog);
  Control* c = d == nullptr ? nullptr : controlById(*d, id);
  return c == nullptr ? 0 : c->window;
}

RECT dialogControlRect(HWND control) {
  Control* c = findControl(control);
  return c == nullptr ? RECT{} : c->rect;
}

HWND dialogFocus(HWND dialog) {
  OpenDialog* d = findDialog(dialog);
  return d == nullptr ? 0 : d->focus;
}

// Does nothing for a window that is not a control of an open dialog.
void focusAsTab(HWND control) {
  Control* c = findControl(control);
  OpenDialog* d = c == nullptr ? nullptr : dialogOfControl(*c);
  if (d != nullptr) focusControl(*d, control, true);
}

}  // namespace platform
