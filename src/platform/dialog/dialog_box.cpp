// DialogBox: a dialog window and its controls made from a template of the resource table,
// run in a modal loop of its own until EndDialog.
//
// The loop is the platform's one nested loop shape: it dispatches every window's
// messages, the main window's timer messages included, so the program's clock goes on
// under the dialog and a message box or another dialog may open on top of it. Before a
// message reaches a window, the dialog manager takes the keyboard (Tab, arrows, Enter,
// Escape, mnemonics; see dialog_keyboard.cpp) and drops input to a dialog that another
// modal window has disabled. Start reading at DialogBox below.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/session/session.h"
#include "platform/core/own_windows.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_frame.h"
#include "platform/dialog/dialog_state.h"
#include "platform/dialog/open_listing.h"
#include "platform/gdi/icon_drawing.h"
#include "platform/kernel/resource_table.h"

namespace platform {
namespace {

// Relies on the message numbers being contiguous: the first range takes in the key and character
// messages, with their system forms, and the second the mouse moves and buttons.
bool isUserInput(UINT message) {
  return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ||
         (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP);
}

bool isKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSCHAR; }

// Returns false for a class or type it does not support, leaving *kind unset; createControlWindow
// then fails, and with it the whole dialog. Class names match in any letter case.
bool kindOf(const DLGITEMTEMPLATE& item, ControlKind* kind, bool* automatic) {
  const char* cls = item.className == nullptr ? "" : item.className;
  // The low four bits hold a type number, not flags, so they are compared as a whole. The same
  // number means different things for BUTTON and STATIC, hence a switch for each.
  DWORD low = item.style & 0x0F;
  *automatic = false;
  if (strcasecmp(cls, "BUTTON") == 0) {
    switch (low) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        *kind = ControlKind::PushButton;
        return true;
      // The automatic variants only set the flag and then share the kind of the plain ones.
      case BS_AUTOCHECKBOX:
        *automatic = true;
        [[fallthrough]];
      case BS_CHECKBOX:
        *kind = ControlKind::CheckBox;
        return true;
      case BS_AUTORADIOBUTTON:
        *automatic = true;
        [[fallthrough]];
      case BS_RADIOBUTTON:
        *kind = ControlKind::RadioButton;
        return true;
      case BS_GROUPBOX:
        *kind = ControlKind::GroupBox;
        return true;
      default:
        return false;
    }
  }
  if (strcasecmp(cls, "EDIT") == 0) {
    *kind = ControlKind::Edit;
    return true;
  }
  if (strcasecmp(cls, "LISTBOX") == 0) {
    *kind = ControlKind::ListBox;
    return true;
  }
  if (strcasecmp(cls, "STATIC") == 0) {
    switch (low) {
      case SS_LEFT:
      case SS_CENTER:
        *kind = ControlKind::StaticText;
        return true;
      case SS_ICON:
        *kind = ControlKind::StaticIcon;
        return true;
      case SS_BLACKFRAME:
        *kind = ControlKind::StaticFrame;
        return true;
      default:
        return false;
    }
  }
  return false;
}

WindowProcedure procedureOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
      return buttonProcedure;
    case ControlKind::Edit:
      return editProcedure;
    case ControlKind::ListBox:
      return listBoxProcedure;
    // The three static kinds share one procedure.
    default:
      return staticProcedure;
  }
}

// A control is a window of the window manager without a native window: it draws into
// its dialog's surface.
HWND createControlWindow(OpenDialog& dialog, const DLGITEMTEMPLATE& item, HINSTANCE instance) {
  ControlKind kind;
  bool automatic = false;
  // Checked before a handle is taken, so a refused item leaves nothing to undo.
  if (!kindOf(item, &kind, &automatic)) return 0;
  WindowManager& wm = windowManager();
  HWND handle = wm.newHandle();
  if (handle == 0) return 0;
  auto control = std::make_unique<Control>();
  control->window = handle;
  control->dialog = dialog.window;
  control->id = item.id;
  control->kind = kind;
  control->style = item.style;
  control->automatic = automatic;
  // The kind has to be tested too: a centred static text has the same low bits as a default push
  // button.
  control->isDefault = kind == ControlKind::PushButton && (item.style & 0x0F) == BS_DEFPUSHBUTTON;
  int left = dialogUnitsToPixelsX(item.x);
  int top = dialogUnitsToPixelsY(item.y);
  // A negative size in the template counts as zero, so the rectangle is never inverted.
  control->rect = RECT{left, top, left + dialogUnitsToPixelsX(std::max(item.cx, 0)),
                       top + dialogUnitsToPixelsY(std::max(item.cy, 0))};
  const char* text = item.text == nullptr ? "" : item.text;
  if (kind == ControlKind::StaticIcon) {
    // A static icon control takes the icon's size, whatever the template gives it.
    control->icon = LoadIcon(instance, text);
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    // Only the size is wanted here. If the icon yields no pixels, the template's size stays.
    if (iconPixels(control->icon, &pixels, &width, &height)) {
      control->rect.right = left + width;
      control->rect.bottom = top + height;
    }
  }

  auto window = std::make_unique<Window>();
  window->handle = handle;
  window->own = true;
  window->kind = WindowKind::Control;
  window->className = item.className;
  window->procedure = procedureOf(kind);
  window->title = text;
  // WS_VISIBLE is dropped from the style and the visible flag is set instead, so each control
  // starts out visible whatever its template says.
  window->style = (item.style | WS_CHILD) & ~WS_VISIBLE;
  window->parent = dialog.window;
  window->instance = instance;
  window->visible = true;
  window->enabled = (item.style & WS_DISABLED) == 0;
  window->normalRect = control->rect;
  window->font = dialogFontHandle();
  // The window manager owns the window from here on. The edit branch below looks it up by handle,
  // so this has to come first.
  wm.windows.emplace(handle, std::move(window));

  if (kind == ControlKind::Edit) {
    // An edit control works on decoded characters, so that one index is one character, while the
    // window's title holds the same text as UTF-8.
    control->text = decodeUtf8(text);
    // Only the letters a to z are raised; accented letters stay as the template has them.
    if (control->style & ES_UPPERCASE) {
      for (char32_t& c : control->text) {
        if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
      }
    }
    // Written back from the control's text, so the title shows the raised letters as well.
    wm.find(handle)->title = encodeUtf8(control->text);
  }
  // Controls are kept in template order, which other code depends on: radio groups, the first tab
  // stop and hit testing all walk this list.
  dialog.controls.push_back(std::move(control));
  return handle;
}

// Where controls overlap, the first in template order wins. A disabled control is still returned,
// and onMouse decides what to do with it.
Control* controlAtPoint(OpenDialog& dialog, int x, int y) {
  for (auto& c : dialog.controls) {
    if (c->kind == ControlKind::GroupBox || c->kind == ControlKind::StaticText ||
        c->kind == ControlKind::StaticIcon || c->kind == ControlKind::StaticFrame) {
      continue;  // clicks fall through them
    }
    if (!IsWindowVisible(c->window)) continue;
    const RECT& r = c->rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return c.get();
  }
  return nullptr;
}

// The control a mouse button went down on, until it comes up.
HWND& pressedControl() {
  // One value serves all dialogs. It is a handle and not a pointer, so a control that has gone in
  // the meantime is simply not found by findControl.
  static HWND pressed = 0;
  return pressed;
}

void onMouse(OpenDialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are signed 16-bit values: 0xFFFB is -5, a point left of or above the client
  // area. Without the cast it would read as 65531.
  int x = static_cast<std::int16_t>(LOWORD(lParam));
  int y = static_cast<std::int16_t>(HIWORD(lParam));
  if (message == WM_MOUSEMOVE) {
    // Dragging in an edit field moves the caret end of its selection.
    Control* pressed = findControl(pressedControl());
    // Bit 0 of wParam says that the left button is still down; moves without it leave the
    // selection alone.
    if (pressed != nullptr && pressed->kind == ControlKind::Edit && (wParam & 1) != 0) {
      pressed->selectionEnd = editCharacterAt(*pressed, x);
      paintControl(*pressed);
    }
    return;
  }
  Control* hit = controlAtPoint(dialog, x, y);
  if (message == WM_LBUTTONUP) {
    Control* pressed = findControl(pressedControl());
    // Cleared before clickButton runs, because a BN_CLICKED handler can open another dialog whose
    // mouse handling uses this same variable.
    pressedControl() = 0;
    if (pressed == nullptr) return;
    if (pressed->kind == ControlKind::Edit) editSelectionMade(*pressed);
    bool wasPressed = pressed->pressed;
    pressed->pressed = false;
    if (pressed->kind == ControlKind::PushButton || pressed->kind == ControlKind::CheckBox ||
        pressed->kind == ControlKind::RadioButton) {
      paintControl(*pressed);
      // A click counts only when the button comes up over the control it went down on, so dragging
      // away cancels it. The button has already been repainted as released, and nothing touches it
      // after the handler returns.
      if (wasPressed && hit == pressed) clickButton(*pressed);
    }
    return;
  }
  // Stands after the button-up branch on purpose: a release has to end the press even when it
  // happens over nothing or over a disabled control.
  if (hit == nullptr || !IsWindowEnabled(hit->window)) return;
  if (message == WM_MBUTTONDOWN) {
    if (hit->kind == ControlKind::Edit) {
      focusControl(dialog, hit->window, false);
      if (Control* field = findControl(hit->window)) pastePrimaryAt(*field, x);
    }
    return;
  }
  switch (hit->kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      focusControl(dialog, hit->window, false);
      // Going down only marks and repaints the button; the click itself waits for the release.
      hit->pressed = true;
      pressedControl() = hit->window;
      paintControl(*hit);
      break;
    case ControlKind::Edit: {
      focusControl(dialog, hit->window, false);
      int at = editCharacterAt(*hit, x);
      // The selection starts out empty at the clicked character. Later moves shift only
      // selectionEnd, so this point stays the anchor.
      hit->selectionStart = hit->selectionEnd = at;
      pressedControl() = hit->window;
      paintControl(*hit);
      break;
    }
    case ControlKind::ListBox:
      focusControl(dialog, hit->window, false);
      // A list box expects coordinates from its own top left corner: with rect.left at 20, a click
      // at x = 32 arrives as 12.
      SendMessage(hit->window, message, 0, MAKELONG(static_cast<WORD>(x - hit->rect.left),
                                                    static_cast<WORD>(y - hit->rect.top)));
      break;
    default:
      break;
  }
}

// What the dialog manager does with a message its procedure left alone.
LRESULT defaultDialogHandling(OpenDialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Closing the window acts as a click on Cancel. A disabled Cancel button blocks it; a dialog
    // without one still gets the command, with 0 for the control handle.
    case WM_CLOSE: {
      Control* cancel = controlById(dialog, IDCANCEL);
      if (cancel != nullptr && !IsWindowEnabled(cancel->window)) return 0;
      SendMessage(dialog.window, WM_COMMAND, IDCANCEL,
                  MAKELONG(cancel != nullptr ? cancel->window : 0, BN_CLICKED));
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MBUTTONDOWN:
      onMouse(dialog, message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command's wParam are not part of the command and are masked
      // off before the comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(dialog.window, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

// The program's procedure sees each message first, and a non-zero answer ends the matter. Only
// what it leaves alone goes on to defaultDialogHandling.
LRESULT dialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OpenDialog* dialog = findDialog(window);
  if (dialog == nullptr) return DefWindowProc(window, message, wParam, lParam);
  BOOL handled = dialog->procedure != nullptr ? dialog->procedure(window, message, wParam, lParam)
                                              : FALSE;
  // For this message FALSE is an answer, not "unhandled": it tells DialogBox to leave the focus
  // alone.
  if (message == WM_INITDIALOG) return handled;
  if (handled != FALSE) return handled;
  // Looked up again because the program's code has just run; a dialog that is no longer listed
  // gets no default handling.
  dialog = findDialog(window);
  if (dialog == nullptr) return 0;
  return defaultDialogHandling(*dialog, message, wParam, lParam);
}

// The dialog (or the dialog of the control) a message is addressed to.
OpenDialog* dialogOfMessage(const MSG& msg) {
  if (OpenDialog* d = findDialog(msg.hwnd)) return d;
  if (Control* c = findControl(msg.hwnd)) return dialogOfControl(*c);
  return nullptr;
}

}  // namespace

// The dialog manager's look at a message before it is dispatched: true when it is done
// with it.
bool translateDialogMessage(const MSG& msg) {
  OpenDialog* dialog = dialogOfMessage(msg);
  if (dialog == nullptr) return false;
  // Comes before the key handling, so a dialog disabled by a modal window above it reacts to
  // neither keys nor mouse. Timer and other messages still pass and are dispatched.
  if (isUserInput(msg.message) && !IsWindowEnabled(dialog->window)) return true;
  // Keys are settled entirely by handleDialogKey, so the check for a disabled control below
  // concerns only mouse messages.
  if (isKeyMessage(msg.message)) return handleDialogKey(*dialog, msg);
  if (isUserInput(msg.message) && msg.hwnd != dialog->window && !IsWindowEnabled(msg.hwnd)) {
    return true;
  }
  return false;
}

namespace {

// Takes the first usable control in template order. WS_TABSTOP on a static or a group box is
// ignored, since these cannot take input. The result is 0 when there is none, and DialogBox then
// moves no focus.
HWND firstTabStop(OpenDialog& dialog) {
  for (auto& c : dialog.controls) {
    Window* w = windowManager().findOwn(c->window);
    if (w == nullptr || !w->visible || !w->enabled) continue;
    if ((c->style & WS_TABSTOP) != 0 && c->kind != ControlKind::StaticText &&
        c->kind != ControlKind::GroupBox && c->kind != ControlKind::StaticFrame &&
        c->kind != ControlKind::StaticIcon) {
      return c->window;
    }
  }
  return 0;
}

// Where the template puts the dialog: its position is relative to the owner's client
// area while the owner is shown as a window, else to the screen (an owner that is an icon
// or hidden, as the main window is, has no client area to place a dialog in).
POINT templateOrigin(HWND owner, const DLGTEMPLATE& t) {
  POINT origin{0, 0};
  // The origin becomes the owner's client corner in screen coordinates, or stays 0, 0; the
  // template's offset is added either way.
  if (owner != 0 && IsWindowVisible(owner) && !IsIconic(owner) && isOwnWindow(owner)) {
    ClientToScreen(owner, &origin);
  }
  origin.x += dialogUnitsToPixelsX(t.x);
  origin.y += dialogUnitsToPixelsY(t.y);
  return origin;
}

// Serves both a failed creation and the normal end. Each handle is checked first because the
// program may have destroyed a window already. The Control records stay in dialog.controls until
// DialogBox returns.
void destroyDialogWindows(OpenDialog& dialog) {
  for (auto& c : dialog.controls) {
    if (windowManager().findOwn(c->window) != nullptr) DestroyWindow(c->window);
  }
  if (windowManager().findOwn(dialog.window) != nullptr) DestroyWindow(dialog.window);
}

}  // namespace

// The list owns nothing: its pointers lead to OpenDialog objects in the stack frames of running
// DialogBox calls.
std::vector<OpenDialog*>& openDialogList() {
  static std::vector<OpenDialog*> list;
  return list;
}

OpenDialog* findDialog(HWND window) {
  // Handle 0 means "no window", so it must not match an entry.
  if (window == 0) return nullptr;
  for (OpenDialog* d : openDialogList()) {
    if (d->window == window) return d;
  }
  return nullptr;
}

Control* findControl(HWND window) {
  if (window == 0) return nullptr;
  for (OpenDialog* d : openDialogList()) {
    for (auto& c : d->controls) {
      if (c->window == window) return c.get();
    }
  }
  return nullptr;
}

OpenDialog* dialogOfControl(const Control& control) { return findDialog(control.dialog); }

// When a template uses an id twice, the first control with it is returned.
Control* controlById(OpenDialog& dialog, int id) {
  for (auto& c : dialog.controls) {
    if (c->id == id) return c.get();
  }
  return nullptr;
}

// Packs the id into wParam, and the window handle and the code into the low and high words of
// lParam. The message is sent, not posted, so the handler has finished when this returns and may
// have changed the dialog.
void notifyParent(const Control& control, UINT code) {
  SendMessage(control.dialog, WM_COMMAND, static_cast<WPARAM>(control.id),
              MAKELONG(control.window, static_cast<WORD>(code)));
}

void presentDirtyDialogs() {
  for (OpenDialog* d : openDialogList()) {
    if (!d->dirty) continue;
    // Cleared before presenting, so a mark set during the call is not lost but kept for the next
    // round.
    d->dirty = false;
    presentWindow(d->window);
  }
}

}  // namespace platform

using platform::backend;

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProcedure procedure) {
  using namespace platform;
  const ResourceEntry* entry = findResourceEntry("DIALOG", templateName);
  if (entry == nullptr || entry->data == nullptr) return -1;
  const auto* t = reinterpret_cast<const DLGTEMPLATE*>(entry->data);
  // The template is used in place, so its item count and pointer are checked before anything is
  // created. Zero items is allowed, even with a null pointer.
  if (t->itemCount < 0 || (t->itemCount > 0 && t->items == nullptr)) return -1;

  OpenDialog dialog;
  dialog.owner = owner;
  dialog.procedure = procedure;
  // The template's size covers only the client area, so the frame's insets are added on both sides
  // to get the window's size.
  RECT insets = dialogFrameInsets(t->style);
  POINT origin = templateOrigin(owner, *t);
  int width = dialogUnitsToPixelsX(std::max(t->cx, 0)) + insets.left + insets.right;
  int height = dialogUnitsToPixelsY(std::max(t->cy, 0)) + insets.top + insets.bottom;
  RECT rect{origin.x, origin.y, origin.x + width, origin.y + height};
  // Created without WS_VISIBLE and shown only after WM_INITDIALOG and the first painting.
  dialog.window = createOwnWindow(WindowKind::Dialog, dialogWindowProcedure, "#dialog",
                                  t->caption == nullptr ? "" : t->caption,
                                  t->style & ~WS_VISIBLE, rect, owner, instance, insets);
  if (dialog.window == 0) return -1;
  // The dialog must be listed before any message reaches it, since its procedure and its controls
  // are found through this list. Being declared after dialog, the listing is destroyed before it.
  OpenListing<OpenDialog> listing(openDialogList(), &dialog);
  for (int i = 0; i < t->itemCount; ++i) {
    // One failed control fails the whole dialog. The owner has not been disabled yet, so removing
    // the windows is all the clearing up there is.
    if (createControlWindow(dialog, t->items[i], instance) == 0) {
      destroyDialogWindows(dialog);
      return -1;
    }
  }

  // Read before the dialog is shown, while the activation is still where it has to return to.
  NativeWindow previouslyActive = backend().activeWindow();
  // Remembered so that an owner which was already disabled, perhaps by another dialog, is not
  // enabled at the end.
  bool ownerWasEnabled = owner != 0 && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  bool shown = false;

  backend().setDialogFrame(nativeForHandle(dialog.window), nativeForHandle(owner),
                           (t->style & WS_THICKFRAME) != 0);
  HWND first = firstTabStop(dialog);
  // A non-zero answer asks for the focus to go to first. With FALSE the procedure has placed the
  // focus itself, and it is left there.
  LRESULT focusRule = SendMessage(dialog.window, WM_INITDIALOG, first, 0);
  // The procedure may already have called EndDialog or destroyed the window. The dialog is then
  // never shown, and its result is returned after the clearing up below.
  if (!dialog.ended && windowManager().findOwn(dialog.window) != nullptr) {
    if (focusRule != 0 && first != 0) focusControl(dialog, first, true);
    // Painted before it is shown, so no empty frame ever reaches the screen.
    paintDialog(dialog);
    session::noteDialogShown();
    shown = true;
    ShowWindow(dialog.window, SW_SHOWNORMAL);
    SetActiveWindow(dialog.window);
    while (!dialog.ended && windowManager().findOwn(dialog.window) != nullptr) {
      // Shows what the last message painted before GetMessage waits; otherwise a change would stay
      // unseen until some later message arrived. Several repaints of one dialog cost a single
      // present.
      presentDirtyDialogs();
      MSG msg;
      // WM_QUIT ends this loop but is meant for the program's main loop too, so it is posted
      // again. Each nested dialog passes it outwards in this way.
      if (!GetMessage(&msg, 0, 0, 0)) {
        PostQuitMessage(msg.wParam);
        break;
      }
      if (translateDialogMessage(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // The owner is enabled before the dialog's windows go, so it can take input again by the time
  // the activation is handed back.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  destroyDialogWindows(dialog);
  // Paired with noteDialogShown through shown, so a dialog that ended during WM_INITDIALOG reports
  // neither.
  if (shown) session::noteDialogEnded();
  // The window that was active before the dialog gets the activation back, if it can.
  if (previouslyActive != 0 && backend().exists(previouslyActive) &&
      backend().isShown(previouslyActive)) {
    backend().activate(previouslyActive);
  } else {
    backend().activate(0);
  }
  return dialog.result;
}

// Only records the result and a flag. The windows stay until the handler returns and the loop in
// DialogBox sees the flag, so the caller can still read its controls after this. A second call
// replaces the result; a handle that is not an open dialog gives FALSE.
BOOL EndDialog(HWND window, int result) {
  platform::OpenDialog* dialog = platform::findDialog(window);
  if (dialog == nullptr) return FALSE;
  dialog->ended = true;
  dialog->result = result;
  return TRUE;
}
