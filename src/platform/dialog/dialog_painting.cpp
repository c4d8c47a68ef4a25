// Painting of a dialog's client area. The whole area is painted once when the dialog
// opens; afterwards a control that changes repaints its own rectangle only, and the
// dialog's pixels go to the backend once the loop is idle again (presentDirtyDialogs).
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_state.h"
#include "platform/gdi/device_context.h"
#include "platform/core/own_windows.h"

namespace platform {
namespace {

// Whether a default push button shows its heavy border: not while another push button
// has the focus (that one shows it instead).
bool showsDefault(const OpenDialog& dialog, const Control& button) {
  Control* f = findControl(dialog.focus);
  if (f != nullptr && f->kind == ControlKind::PushButton) return f == &button;
  return button.isDefault;
}

void paintOne(OpenDialog& dialog, Control& control) {
  Window* w = windowManager().findOwn(control.window);
  if (w == nullptr || !w->visible) return;
  bool hasFocus = dialog.focus == control.window && IsWindowEnabled(control.window);
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
      paintButton(control, hasFocus, control.kind == ControlKind::PushButton && showsDefault(dialog, control));
      break;
    case ControlKind::Edit:
      paintEdit(control, hasFocus);
      break;
    case ControlKind::ListBox:
      paintListBox(control, hasFocus);
      break;
    default:
      paintStatic(control);
      break;
  }
}

}  // namespace

void paintDialog(OpenDialog& dialog) {
  Surface* surface = windowSurface(dialog.window);
  if (surface == nullptr) return;
  Painter(*surface, RECT{0, 0, surface->width, surface->height})
      .fill(RECT{0, 0, surface->width, surface->height}, kFacePixel);
  for (auto& c : dialog.controls) paintOne(dialog, *c);
  dialog.dirty = true;
}

void controlVisibilityChanged(HWND window) {
  Control* control = findControl(window);
  OpenDialog* dialog = control == nullptr ? nullptr : dialogOfControl(*control);
  Surface* surface = dialog == nullptr ? nullptr : windowSurface(dialog->window);
  if (surface == nullptr) return;
  // The face comes back where the control was, then whatever else lies there.
  const RECT area = control->rect;
  Painter(*surface, area).fill(area, kFacePixel);
  for (auto& c : dialog->controls) {
    RECT overlap = intersectRects(c->rect, area);
    if (overlap.right > overlap.left && overlap.bottom > overlap.top) paintOne(*dialog, *c);
  }
  dialog->dirty = true;
}

void paintControl(Control& control) {
  OpenDialog* dialog = dialogOfControl(control);
  if (dialog == nullptr) return;
  Window* w = windowManager().findOwn(dialog->window);
  if (w == nullptr || !w->visible) return;  // the whole dialog is painted when it shows
  paintOne(*dialog, control);
  dialog->dirty = true;
}

}  // namespace platform
