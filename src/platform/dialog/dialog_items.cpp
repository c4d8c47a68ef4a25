// The calls a dialog procedure makes on its controls: by id (GetDlgItem, the
// Set/Get text and button calls, SendDlgItemMessage), the text-carrying messages, focus,
// and LoadString for the string table.
#include <cstring>
#include <string>

#include "platform/core/own_windows.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/dialog_state.h"
#include "platform/kernel/resource_table.h"

namespace platform {
namespace {

// One slot each for text and buffer, filled just around a SendMessage call and emptied by the
// control procedure that takes it.
const char* gTextArgument = nullptr;
char* gBufferArgument = nullptr;

// Marks a message whose text travels beside it (SendTextMessage, SendBufferMessage).
constexpr LPARAM kTextBeside = 0x7E7E0001;

}  // namespace

// Taking empties the slot, so a message sent while this one is being handled does not pick up the
// same text.
const char* takeTextArgument() {
  const char* text = gTextArgument;
  gTextArgument = nullptr;
  return text;
}

char* takeBufferArgument() {
  char* buffer = gBufferArgument;
  gBufferArgument = nullptr;
  return buffer;
}

// An edit field's text lives in its Control record, every other control's in the window title,
// which is also where the keyboard code looks for the "&" letter.
void setControlText(HWND window, const std::string& text) {
  Control* control = findControl(window);
  if (control == nullptr) {
    // A child window outside any open dialog keeps its text as a title.
    if (Window* w = windowManager().findOwn(window)) w->title = text;
    return;
  }
  if (control->kind == ControlKind::Edit) {
    setEditText(*control, text);
    return;
  }
  if (Window* w = windowManager().findOwn(window)) w->title = text;
  paintControl(*control);
}

}  // namespace platform

using platform::Control;
using platform::findControl;
using platform::findDialog;

LRESULT SendTextMessage(HWND window, UINT message, WPARAM wParam, LPCSTR text) {
  if (message == WM_SETTEXT) {
    if (platform::windowManager().findOwn(window) == nullptr) return FALSE;
    SetWindowText(window, text);
    return TRUE;
  }
  // Null becomes an empty string, since a null slot tells the procedure that no text was sent.
  platform::gTextArgument = text == nullptr ? "" : text;
  LRESULT result = SendMessage(window, message, wParam, platform::kTextBeside);
  // Cleared here too, in case the procedure never took the text; a later plain message would
  // otherwise find a stale pointer.
  platform::gTextArgument = nullptr;
  return result;
}

LRESULT SendBufferMessage(HWND window, UINT message, WPARAM wParam, LPSTR buffer) {
  // For WM_GETTEXT, wParam is the buffer's capacity.
  if (message == WM_GETTEXT) return GetWindowText(window, buffer, wParam);
  if (buffer == nullptr) return LB_ERR;
  platform::gBufferArgument = buffer;
  LRESULT result = SendMessage(window, message, wParam, platform::kTextBeside);
  platform::gBufferArgument = nullptr;
  return result;
}

// The other calls by id build on this lookup, so a closed dialog and an unknown id look the same
// to them: 0.
HWND GetDlgItem(HWND dialog, int id) {
  platform::OpenDialog* d = findDialog(dialog);
  if (d == nullptr) return 0;
  Control* c = platform::controlById(*d, id);
  return c == nullptr ? 0 : c->window;
}

int GetDlgCtrlID(HWND window) {
  Control* c = findControl(window);
  return c == nullptr ? 0 : c->id;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) return FALSE;
  SetWindowText(control, text);
  return TRUE;
}

// A missing control still leaves an empty string in the buffer, so the caller never reads old
// contents.
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) {
    if (buffer != nullptr && maxCount > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(control, buffer, maxCount);
}

// A result of 0 can mean a missing control as well as the control's own answer.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control == 0 ? 0 : SendMessage(control, message, wParam, lParam);
}

// The result says whether the control exists, not what the message returned.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) return FALSE;
  SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  return TRUE;
}

// Other kinds of control with ids in the range are left alone. For ids 10 to 12 and checkId 11, 10
// and 12 are cleared and 11 is checked; a checkId outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  platform::OpenDialog* d = findDialog(dialog);
  if (d == nullptr) return FALSE;
  for (auto& c : d->controls) {
    if (c->kind != platform::ControlKind::RadioButton || c->id < firstId || c->id > lastId) continue;
    SendMessage(c->window, BM_SETCHECK, c->id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control == 0 ? 0 : static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0));
}

// When the active dialog has no focused control, the dialog itself is the answer.
HWND GetFocus() {
  HWND active = GetActiveWindow();
  if (platform::OpenDialog* d = findDialog(active)) {
    return d->focus != 0 ? d->focus : d->window;
  }
  return active;
}

HWND SetFocus(HWND window) {
  // Read before anything changes, because activating another window changes what GetFocus returns.
  HWND previous = GetFocus();
  if (Control* c = findControl(window)) {
    if (platform::OpenDialog* d = platform::dialogOfControl(*c)) {
      // The control's dialog need not be the active one, so the previous focus is taken from that
      // dialog and may be 0.
      previous = d->focus;
      // Passing false keeps an edit field's selection as it is, unlike a move by Tab.
      platform::focusControl(*d, window, false);
    }
    return previous;
  }
  SetActiveWindow(window);
  return previous;
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  // Emptied first, so an unknown id leaves a valid empty string.
  buffer[0] = '\0';
  std::string name = std::to_string(id);
  const platform::ResourceEntry* entry = platform::findResourceEntry("STRING", name.c_str());
  if (entry == nullptr || entry->data == nullptr) return 0;
  std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
  // One byte is kept for the terminator: a maxCount of 10 leaves room for at most 9 bytes of text.
  // The result counts bytes, not characters.
  std::size_t length = platform::utf8CutLength(text, static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
