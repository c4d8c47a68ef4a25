// The icon in the desktop panel instead of on the desktop (x11_tray.cpp). It takes the
// first way that works when it is first shown: a StatusNotifierItem on the session bus
// (platform/panel/), else an embedded window in the X11 system tray (the
// _NET_SYSTEM_TRAY_S<screen> manager, XEmbed), else the icon stays on the desktop and
// one line on stderr says why. A panel that goes away hands the icon to the next way; a
// panel that comes (back) takes it again.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/panel/status_notifier_item.h"

namespace platform {

// What the core offers the panel: the icon's menu, a choice from it, and the messages a
// click turns into.
struct PanelHooks {
  std::function<std::vector<panel::MenuEntry>(NativeWindow)> menu;
  std::function<std::uint64_t()> menuRevision;
  std::function<void(NativeWindow, int id)> choose;
};

enum class PanelWay { Unchosen, Item, Tray, Desktop };

struct IconPanel {
  IconPanel() = default;
  IconPanel(const IconPanel&) = delete;
  IconPanel& operator=(const IconPanel&) = delete;
  ~IconPanel() {
    if (trayImage == nullptr) return;
    trayImage->data = nullptr;  // the pixels are trayPixels'
    XDestroyImage(trayImage);
  }

  PanelHooks hooks;
  PanelWay way = PanelWay::Unchosen;  // not chosen yet (the icon was never shown)
  Window icon = None;
  bool wanted = false;  // the core shows the icon
  std::unique_ptr<panel::StatusNotifierItem> item;
  bool itemTried = false;
  std::string itemProblem;  // why the item is not in a panel
  bool watcherPresent = false;
  int watcherNews = 0;  // 1: the watcher came, 2: it went; not acted on yet
  bool processSoon = false;  // the bus may hold messages poll will not announce
  // The system tray: its manager and the size it gave the embedded icon.
  Atom traySelection = None;
  Atom trayOpcode = None;
  Atom xembedInfo = None;
  Atom manager = None;
  Window trayManager = None;
  bool docked = false;  // embedded by trayManager
  bool dockWhenReleased = false;  // withdrawn from the window manager, to dock once it let go
  int trayWidth = 0;
  int trayHeight = 0;
  std::vector<std::uint32_t> trayPixels;
  std::vector<std::uint32_t> traySquare;  // the square at the tray's size
  XImage* trayImage = nullptr;
  // The icon's square last presented, in device pixels, for the tray's repaint.
  std::vector<std::uint32_t> square;
  int squareSide = 0;
  bool said = false;  // the line about the desktop was written
  char toolTipText[96] = "";
};

}  // namespace platform
