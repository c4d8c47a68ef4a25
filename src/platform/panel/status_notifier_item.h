// The icon in a desktop panel: a StatusNotifierItem on the session bus, registered with
// the panel's StatusNotifierWatcher, with its menu exported as a com.canonical.dbusmenu.
// The item shows the icon's pixels, its caption and figures as a tooltip, and hands
// clicks and menu choices back through the hooks. Only this directory sees D-Bus.
//
// Nothing is sent while nothing changes: NewIcon goes out only when the pixels differ
// from the last ones, the tooltip is read by the panel when it asks (and with the icon),
// and the menu's LayoutUpdated only when the menu was edited.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::panel {

struct MenuEntry {
  int id = 0;
  std::string text;  // with '&' before the underlined letter
  bool separator = false;
  bool checked = false;
  bool enabled = true;
};

struct ItemHooks {
  std::function<void(int x, int y)> activate;     // a left click
  std::function<void(int x, int y)> contextMenu;  // a panel that shows no menu of its own
  std::function<std::vector<MenuEntry>()> menu;
  std::function<std::uint64_t()> menuRevision;  // changes whenever the menu is edited
  std::function<void(int id)> choose;
  // The watcher left the bus (false) or came (back) (true); the bus itself was lost: false.
  std::function<void(bool present)> watcherChanged;
};

class StatusNotifierItem {
 public:
  // Connects to the session bus and exports the item and its menu; null, with the
  // reason, when there is no bus or no sd-bus library.
  static std::unique_ptr<StatusNotifierItem> open(ItemHooks hooks, std::string* why);
  virtual ~StatusNotifierItem() = default;

  // Takes the item's name on the bus and registers it with the watcher; false, with
  // the reason, when no watcher takes it. hide() gives the name back, which removes the
  // item from the panel.
  virtual bool show(std::string* why) = 0;
  virtual void hide() = 0;
  virtual bool shown() const = 0;

  // The icon's square of pixels (0x00RRGGBB); NewIcon when they changed while shown.
  virtual void setIcon(const std::uint32_t* pixels, int side, int stride) = 0;
  virtual void setToolTip(const std::string& title, const std::string& text) = 0;
  // LayoutUpdated when the menu was edited since the panel last read it.
  virtual void checkMenu() = 0;

  // The bus connection for the caller's poll, what to wait for on it, and the work
  // to do once it is ready (or before sleeping, when the library has output queued).
  virtual int descriptor() const = 0;
  virtual short pollEvents() const = 0;
  virtual void process() = 0;

  // Signals sent so far (a test and the benchmark count them).
  virtual std::uint64_t signalsSent() const = 0;
};

// "&Settings..." as a dbusmenu label: "_Settings...", a literal '_' doubled.
std::string menuLabel(const std::string& text);

}  // namespace platform::panel
