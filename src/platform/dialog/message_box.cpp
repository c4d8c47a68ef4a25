// Message boxes: a window of the platform's own with a text and one "OK" button (id 1).
// The box copies its text, activates itself, disables its owner and runs a modal loop
// that keeps dispatching every window's messages, timer messages included, so the
// program's clock goes on ticking under it. Boxes nest: a box opened by a tick that runs
// under another box lies over it.
#include <algorithm>
#include <cstdint>

#include "platform/core/modal_loop.h"
#include "platform/core/own_windows.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/dialog_frame.h"
#include "platform/dialog/message_box_face.h"
#include "platform/dialog/message_boxes.h"
#include "platform/dialog/open_listing.h"
#include "platform/session/session.h"

namespace platform {
namespace {

constexpr UINT kVkReturn = 0x0D;
constexpr UINT kVkEscape = 0x1B;
constexpr UINT kVkSpace = 0x20;

struct OpenBox {
  HWND window = 0;
  std::string text;
  UINT style = 0;
  MessageBoxFace face;
  bool done = false;
};

bool inside(const RECT& r, LPARAM lParam) {
  int x = static_cast<std::int16_t>(lParam & 0xFFFF);
  int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Boxes by window; entries live on the stack of MessageBox while the box is open.
std::vector<OpenBox*>& openBoxes() {
  static std::vector<OpenBox*> boxes;
  return boxes;
}

OpenBox* boxOf(HWND window) {
  for (OpenBox* box : openBoxes()) {
    if (box->window == window) return box;
  }
  return nullptr;
}

LRESULT messageBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OpenBox* box = boxOf(window);
  switch (message) {
    case WM_COMMAND:
      if (box != nullptr && (wParam == IDOK || wParam == IDCANCEL)) box->done = true;
      return 0;
    case WM_LBUTTONUP:
      if (box != nullptr && inside(box->face.button, lParam)) box->done = true;
      return 0;
    case WM_KEYDOWN:
      if (box != nullptr && (wParam == kVkReturn || wParam == kVkEscape || wParam == kVkSpace)) {
        box->done = true;
      }
      return 0;
    case WM_CLOSE:
      if (box != nullptr) box->done = true;
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

std::vector<MessageBoxInfo> openMessageBoxes() {
  std::vector<MessageBoxInfo> result;
  for (const OpenBox* box : openBoxes()) {
    if (windowManager().findOwn(box->window) != nullptr) {
      result.push_back(MessageBoxInfo{box->window, box->text, box->style});
    }
  }
  return result;
}

}  // namespace platform

using platform::backend;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  platform::OpenBox box;
  box.text = text ? text : "";
  box.style = style;
  std::string title = caption ? caption : "Error";
  RECT area = backend().desktopWorkArea();
  box.face = platform::layoutMessageBox(box.text, style, area);
  // Centred in the work area, frame and caption around the face.
  RECT insets = platform::dialogFrameInsets(WS_CAPTION);
  int width = box.face.width + insets.left + insets.right;
  int height = box.face.height + insets.top + insets.bottom;
  int left = std::max<int>(area.left, area.left + (area.right - area.left - width) / 2);
  int top = std::max<int>(area.top, area.top + (area.bottom - area.top - height) / 2);
  RECT rect{left, top, left + width, top + height};
  box.window = platform::createOwnWindow(platform::WindowKind::MessageBox,
                                         platform::messageBoxProcedure, "#box", title,
                                         WS_POPUP | WS_CAPTION | DS_MODALFRAME, rect, owner, 0,
                                         insets);
  if (box.window == 0) return 0;
  platform::OpenListing<platform::OpenBox> listing(platform::openBoxes(), &box);
  backend().setDialogFrame(platform::nativeForHandle(box.window), platform::nativeForHandle(owner),
                           false);

  platform::NativeWindow previouslyActive = backend().activeWindow();
  bool ownerWasEnabled = owner != 0 && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  platform::paintMessageBox(box.window, box.face);
  platform::session::noteDialogShown();
  ShowWindow(box.window, SW_SHOWNORMAL);
  SetActiveWindow(box.window);

  platform::runModalLoop([&box] {
    return box.done || platform::windowManager().findOwn(box.window) == nullptr;
  });

  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  DestroyWindow(box.window);
  platform::session::noteDialogEnded();
  // The window that was active before the box gets the activation back, if it can.
  if (previouslyActive != 0 && backend().exists(previouslyActive) &&
      backend().isShown(previouslyActive)) {
    backend().activate(previouslyActive);
  } else {
    backend().activate(0);
  }
  return IDOK;
}

void MessageBeep(UINT) { backend().bell(); }
