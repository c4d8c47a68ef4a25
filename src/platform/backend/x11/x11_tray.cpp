// The icon in a panel (x11_tray.h). While a panel holds the icon its X window is never
// mapped on the desktop: the item shows the square of the icon's pixels, or the tray
// embeds the window and the square is painted into it at the size the tray gave.
//
// The system tray, from the panel's side: the tray owns the selection
// _NET_SYSTEM_TRAY_S<screen>; a client asks it to embed a window by a
// _NET_SYSTEM_TRAY_OPCODE message (SYSTEM_TRAY_REQUEST_DOCK) sent to the owner, with
// _XEMBED_INFO on the window saying it wants to be mapped. A tray that starts later
// announces itself with a MANAGER message on the root window.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/backend/x11/x11_backend.h"
#include "platform/panel/panel_image.h"

namespace platform {
namespace {

constexpr long kSystemTrayRequestDock = 0;
constexpr long kXembedMapped = 1;
constexpr int kIconSide = 32;   // the icon art, in the program's pixels
constexpr int kIconOffset = 2;  // where it lies in the icon window

}  // namespace

void X11Backend::usePanel(PanelHooks hooks) {
  panel_ = std::make_unique<IconPanel>();
  panel_->hooks = std::move(hooks);
  char name[40];
  std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen_);
  panel_->traySelection = XInternAtom(display_, name, False);
  panel_->trayOpcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
  panel_->xembedInfo = XInternAtom(display_, "_XEMBED_INFO", False);
  // A tray that starts later says so to the root's StructureNotify listeners, as a
  // window manager does: the backend listens for both.
  panel_->manager = XInternAtom(display_, "MANAGER", False);
}

bool X11Backend::panelHolds(Window window) const {
  return panel_ != nullptr && window == panel_->icon &&
         (panel_->way == PanelWay::Item || panel_->way == PanelWay::Tray);
}

std::uint64_t X11Backend::panelSignalsSent() const {
  return panel_ != nullptr && panel_->item != nullptr ? panel_->item->signalsSent() : 0;
}

bool X11Backend::openPanelItem() {
  if (panel_->itemTried) return panel_->item != nullptr;
  panel_->itemTried = true;
  panel::ItemHooks hooks;
  hooks.activate = [this](int x, int y) {
    post(panel_->icon, WM_NCLBUTTONUP, HTCAPTION, logicalPoint(x, y));
  };
  hooks.contextMenu = [this](int x, int y) {
    post(panel_->icon, WM_NCRBUTTONUP, HTCAPTION, logicalPoint(x, y));
  };
  hooks.menu = [this] {
    return panel_->hooks.menu ? panel_->hooks.menu(panel_->icon) : std::vector<panel::MenuEntry>{};
  };
  hooks.menuRevision = [this] {
    return panel_->hooks.menuRevision ? panel_->hooks.menuRevision() : 0;
  };
  hooks.choose = [this](int id) {
    if (panel_->hooks.choose) panel_->hooks.choose(panel_->icon, id);
  };
  // Acted on once the bus has been processed, not inside its callback.
  hooks.watcherChanged = [this](bool present) { panel_->watcherNews = present ? 1 : 2; };
  panel_->item = panel::StatusNotifierItem::open(std::move(hooks), &panel_->itemProblem);
  return panel_->item != nullptr;
}

bool X11Backend::showPanelItem() {
  if (!openPanelItem()) return false;
  std::string why;
  if (panel_->item->show(&why)) {
    panel_->itemProblem.clear();
    // The call's wait may have read messages that poll will not announce again.
    panel_->processSoon = true;
    return true;
  }
  panel_->itemProblem = why;
  return false;
}

// The first way that works, in order; the icon is shown there. The item is not asked
// again when its watcher has just gone.
void X11Backend::choosePanelWay(bool tryItem) {
  PanelWay before = panel_->way;
  if (tryItem && showPanelItem()) {
    panel_->way = PanelWay::Item;
  } else if (dockInTray()) {
    panel_->way = PanelWay::Tray;
  } else {
    panel_->way = PanelWay::Desktop;
  }
  OwnWindow* window = own(panel_->icon);
  if (window == nullptr) return;
  if (panel_->way == PanelWay::Desktop && before != PanelWay::Desktop) {
    if (!panel_->said) {
      std::fprintf(stderr,
                   "horlogix: the icon %s the desktop: %s, and no X11 system tray runs on this "
                   "screen\n",
                   before == PanelWay::Unchosen ? "stays on" : "goes to",
                   panel_->itemProblem.empty() ? "no panel takes it" : panel_->itemProblem.c_str());
      panel_->said = true;
    }
    putIconOnDesktop(*window);
  } else if (panel_->way == PanelWay::Item && before == PanelWay::Desktop) {
    takeIconOffDesktop();
  }
}

// A panel takes the icon from the desktop: the window manager lets the window go. True
// when it had the window (and will say so by reparenting it to the root).
bool X11Backend::takeIconOffDesktop() {
  OwnWindow* window = own(panel_->icon);
  if (window == nullptr) return false;
  bool wasMapped = window->mapped && !window->mapDeferred;
  window->mapped = false;
  window->mapDeferred = false;
  mapWatch_.settled(panel_->icon);
  if (wasMapped) XWithdrawWindow(display_, panel_->icon, screen_);
  flush();
  return wasMapped;
}

// The icon is a desktop window again: mapped, placed and sized as any icon is, when the
// loop next waits.
void X11Backend::putIconOnDesktop(OwnWindow& window) {
  window.unpainted = true;
  if (!panel_->wanted) return;
  window.mapped = true;
  window.mapDeferred = true;
}

bool X11Backend::panelTakesVisible(Window window, OwnWindow& own, bool visible) {
  if (panel_ == nullptr || own.kind != WindowKind::Icon) return false;
  if (panel_->icon == None) panel_->icon = window;
  if (window != panel_->icon) return false;
  panel_->wanted = visible;
  if (panel_->way == PanelWay::Unchosen) {
    if (!visible) return true;
    choosePanelWay();
    return panel_->way != PanelWay::Desktop;
  }
  switch (panel_->way) {
    case PanelWay::Item:
      if (visible) {
        if (!showPanelItem()) choosePanelWay();
      } else {
        panel_->item->hide();
      }
      return panel_->way != PanelWay::Desktop;
    case PanelWay::Tray:
      if (visible) {
        if (!dockInTray()) choosePanelWay();
      } else {
        leaveTray();
      }
      return panel_->way != PanelWay::Desktop;
    default:
      return false;
  }
}

void X11Backend::onWatcherChanged(bool present) {
  panel_->watcherPresent = present;
  if (!panel_->wanted) return;
  if (present) {
    // A panel came (back), or another took its place: it takes the icon from the tray
    // or the desktop.
    if (!showPanelItem()) return;
    if (panel_->way == PanelWay::Item) {
      refreshPanelIcon();
      return;
    }
    if (panel_->way == PanelWay::Tray) leaveTray();
    if (panel_->way == PanelWay::Desktop) takeIconOffDesktop();
    panel_->way = PanelWay::Item;
    refreshPanelIcon();
    return;
  }
  if (panel_->way != PanelWay::Item) return;
  panel_->itemProblem = "the panel's StatusNotifierWatcher left the session bus";
  panel_->said = false;
  choosePanelWay(false);
  refreshPanelIcon();
}

// The last square again, for a way that has just taken the icon.
void X11Backend::refreshPanelIcon() {
  if (panel_->squareSide <= 0) return;
  if (panel_->way == PanelWay::Item && panel_->item != nullptr)
    panel_->item->setIcon(panel_->square.data(), panel_->squareSide, panel_->squareSide);
  if (panel_->way == PanelWay::Tray) repaintTray();
}

bool X11Backend::panelTakesPresent(Window window, const Surface& surface) {
  if (!panelHolds(window)) return false;
  int scale = surface.scale;
  int side = kIconSide * scale;
  int offset = kIconOffset * scale;
  int stride = surface.deviceWidth();
  if (surface.deviceWidth() < offset + side || surface.deviceHeight() < offset + side) return true;
  const std::uint32_t* corner = &surface.pixels[static_cast<std::size_t>(offset) * stride + offset];
  bool same = side == panel_->squareSide;
  for (int y = 0; same && y < side; ++y)
    same = std::memcmp(&panel_->square[static_cast<std::size_t>(y) * side], corner + static_cast<long>(y) * stride,
                       static_cast<std::size_t>(side) * sizeof(std::uint32_t)) == 0;
  if (!same) {
    panel_->squareSide = side;
    panel_->square.resize(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y)
      std::memcpy(&panel_->square[static_cast<std::size_t>(y) * side], corner + static_cast<long>(y) * stride,
                  static_cast<std::size_t>(side) * sizeof(std::uint32_t));
  }
  if (panel_->way == PanelWay::Item) {
    if (OwnWindow* record = own(window)) {
      std::snprintf(panel_->toolTipText, sizeof panel_->toolTipText,
                    "Free resources %d %%, free memory %llu KB", lastFreePercent_,
                    static_cast<unsigned long long>(lastFreeBytes_ / 1024));
      panel_->item->setToolTip(record->title, panel_->toolTipText);
    }
    if (!same) panel_->item->setIcon(panel_->square.data(), side, side);
    panel_->item->checkMenu();
  } else if (!same) {
    repaintTray();
  }
  return true;
}

// ---- The system tray

void X11Backend::writeEmbedInfo(bool mapped) {
  long info[2] = {0, mapped ? kXembedMapped : 0};
  XChangeProperty(display_, panel_->icon, panel_->xembedInfo, panel_->xembedInfo, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(info), 2);
}

bool X11Backend::dockInTray() {
  Window manager = XGetSelectionOwner(display_, panel_->traySelection);
  if (manager == None) return false;
  Window icon = panel_->icon;
  writeEmbedInfo(true);
  if (panel_->trayManager == manager && panel_->docked) {
    flush();  // still in this tray: it maps the icon again when told so
    return true;
  }
  panel_->trayManager = manager;
  panel_->docked = true;
  // A square: the tray gives it the size of its own icons.
  if (OwnWindow* record = own(icon)) {
    int side = kIconSide * scale_;
    XSizeHints hints{};
    hints.flags = PSize | PBaseSize;
    hints.width = hints.base_width = side;
    hints.height = hints.base_height = side;
    XSetWMNormalHints(display_, icon, &hints);
    XResizeWindow(display_, icon, side, side);
    record->unpainted = true;
  }
  // Its end (DestroyNotify) gives the icon back.
  XSelectInput(display_, manager, StructureNotifyMask);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = manager;
  event.xclient.message_type = panel_->trayOpcode;
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = kSystemTrayRequestDock;
  event.xclient.data.l[2] = static_cast<long>(icon);
  XSendEvent(display_, manager, False, NoEventMask, &event);
  flush();
  return true;
}

// Hidden in the tray: the embedder unmaps a window whose _XEMBED_INFO says so.
void X11Backend::leaveTray() {
  writeEmbedInfo(false);
  flush();
}

void X11Backend::repaintTray() {
  int width = panel_->trayWidth;
  int height = panel_->trayHeight;
  if (width <= 0 || height <= 0 || panel_->squareSide <= 0) return;
  if (panel_->trayImage == nullptr || panel_->trayImage->width != width ||
      panel_->trayImage->height != height) {
    if (panel_->trayImage != nullptr) {
      panel_->trayImage->data = nullptr;
      XDestroyImage(panel_->trayImage);
    }
    panel_->trayPixels.assign(static_cast<std::size_t>(width) * height, 0);
    panel_->trayImage = XCreateImage(display_, visual_, 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(panel_->trayPixels.data()), width,
                                     height, 32, width * 4);
    if (panel_->trayImage == nullptr) return;
  }
  // The square in the middle of what the tray gave, as large as fits.
  int side = std::min(width, height);
  std::vector<std::uint32_t>& square = panel_->traySquare;
  panel::resampleSquare(panel_->square.data(), panel_->squareSide, panel_->squareSide, side, square);
  int left = (width - side) / 2;
  int top = (height - side) / 2;
  for (int y = 0; y < side; ++y)
    std::memcpy(&panel_->trayPixels[static_cast<std::size_t>(top + y) * width + left],
                &square[static_cast<std::size_t>(y) * side], static_cast<std::size_t>(side) * 4);
  XPutImage(display_, panel_->icon, DefaultGC(display_, screen_), panel_->trayImage, 0, 0, 0, 0,
            width, height);
  flush();
}

bool X11Backend::panelTakesExpose(Window window) {
  if (panel_ == nullptr || panel_->way != PanelWay::Tray || window != panel_->icon) return false;
  repaintTray();
  return true;
}

bool X11Backend::panelTakesConfigure(const XConfigureEvent& configure) {
  if (panel_ == nullptr || panel_->way != PanelWay::Tray || configure.window != panel_->icon)
    return false;
  if (configure.width != panel_->trayWidth || configure.height != panel_->trayHeight) {
    panel_->trayWidth = configure.width;
    panel_->trayHeight = configure.height;
    repaintTray();
  }
  return true;
}

bool X11Backend::panelTakesClientMessage(const XClientMessageEvent& message) {
  if (panel_ == nullptr || message.window != root_ || message.message_type != panel_->manager ||
      static_cast<Atom>(message.data.l[1]) != panel_->traySelection)
    return false;
  // A tray started: it takes the icon from the desktop (a panel item keeps it), once the
  // window manager has let the window go, so that the two do not both reparent it.
  if (panel_->wanted && panel_->way == PanelWay::Desktop &&
      XGetSelectionOwner(display_, panel_->traySelection) != None) {
    bool managed = takeIconOffDesktop() && wmPresent();
    panel_->way = PanelWay::Tray;
    panel_->docked = false;
    panel_->dockWhenReleased = managed;
    if (!panel_->dockWhenReleased && dockInTray()) refreshPanelIcon();
    flush();
  }
  return true;
}

bool X11Backend::panelTakesReparent(const XReparentEvent& reparent) {
  if (panel_ == nullptr || reparent.window != panel_->icon) return false;
  if (panel_->dockWhenReleased && reparent.parent == root_) {
    panel_->dockWhenReleased = false;
    if (dockInTray()) refreshPanelIcon();
  }
  return true;
}

bool X11Backend::panelTakesDestroy(Window window) {
  if (panel_ == nullptr || window != panel_->trayManager || window == None) return false;
  panel_->trayManager = None;
  panel_->docked = false;
  if (panel_->way == PanelWay::Tray && !panel_->wanted) {
    panel_->way = PanelWay::Unchosen;  // chosen again when the icon is shown
    panel_->trayWidth = panel_->trayHeight = 0;
    XUnmapWindow(display_, panel_->icon);
    flush();
  } else if (panel_->way == PanelWay::Tray) {
    // The server has put the icon back on the root: a panel item or the desktop takes it.
    panel_->said = false;
    panel_->trayWidth = panel_->trayHeight = 0;
    XUnmapWindow(display_, panel_->icon);
    panel_->way = PanelWay::Desktop;  // what putIconOnDesktop undoes if a panel takes it
    if (showPanelItem()) {
      panel_->way = PanelWay::Item;
      refreshPanelIcon();
    } else {
      panel_->itemProblem = panel_->itemProblem.empty() ? "no panel takes it" : panel_->itemProblem;
      std::fprintf(stderr, "horlogix: the X11 system tray has ended; the icon goes back to the desktop (%s)\n",
                   panel_->itemProblem.c_str());
      if (OwnWindow* record = own(panel_->icon)) putIconOnDesktop(*record);
    }
  }
  return true;
}

// The server maps a window it takes back from a tray that ended; a hidden icon stays hidden.
bool X11Backend::panelTakesMap(Window window) {
  if (panel_ == nullptr || window != panel_->icon || panel_->wanted || panel_->docked) return false;
  XWithdrawWindow(display_, window, screen_);
  flush();
  return true;
}

int X11Backend::panelDescriptor(short* events) const {
  if (panel_ == nullptr || panel_->item == nullptr) return -1;
  *events = panel_->item->pollEvents();
  return panel_->item->descriptor();
}

void X11Backend::panelProcess() {
  if (panel_ == nullptr || panel_->item == nullptr) return;
  panel_->processSoon = false;
  panel_->item->process();
  while (panel_->watcherNews != 0) {
    bool present = panel_->watcherNews == 1;
    panel_->watcherNews = 0;
    onWatcherChanged(present);
  }
}

bool X11Backend::panelProcessSoon() const { return panel_ != nullptr && panel_->processSoon; }

}  // namespace platform
