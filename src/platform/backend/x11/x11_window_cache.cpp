// What the tick asks about other programs' windows, kept between ticks. Each entry is
// read from the server once and read again only after an event says it changed: the
// root's PropertyNotify for the active window and the manager's check window, each
// watched window's PropertyNotify for its title and state, and DestroyNotify (or a
// BadWindow error) for a window gone, whose entry and handle are given up then.
#include <X11/Xatom.h>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_error_trap.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {
namespace {

constexpr long kIconicState = 3;

}  // namespace

void X11Backend::catchUpEvents() {
  // Events already on the connection are taken in without asking the server anything,
  // so an answer is never older than what the server has told us; right after the loop
  // has taken them all in (the tick runs then), that is not even looked at again.
  if (monotonicCoarseMs() - drainedAtMs_ > kFreshEventsMs || eventsWaiting())
    dispatchPendingEvents();
  forgetBadWindows();
}

ForeignWindow* X11Backend::foreign(Window window) {
  if (window == 0 || window > 0x1FFFFFFFu || own(window) != nullptr) return nullptr;
  if (goneIds_.count(window) != 0) return nullptr;
  auto [entry, inserted] = foreign_.try_emplace(window);
  // From now on its changes come to us as events. A window already gone answers with
  // BadWindow, and is forgotten when the error arrives.
  if (inserted) XSelectInput(display_, window, kForeignEvents);
  return &entry->second;
}

const ForeignWindow* X11Backend::knownTitle(Window window) {
  ForeignWindow* entry = foreign(window);
  if (entry == nullptr || entry->titleKnown) return entry;
  bool gone = false;
  bool netCut = false;
  bool wmCut = false;
  TitleProperties title;
  title.netWmName =
      readRawProperty(display_, window, atoms_.netWmName, &gone, kMaxWholeProperty, &netCut);
  if (!gone)
    title.wmName = readRawProperty(display_, window, XA_WM_NAME, &gone, kMaxWholeProperty, &wmCut);
  if (gone) {
    windowIsGone(window);
    return nullptr;
  }
  entry->title = std::move(title);
  entry->titleCut = netCut || wmCut;
  entry->netText = decodeTitle(entry->title.netWmName);
  entry->wmText = decodeTitle(entry->title.wmName);
  entry->titleKnown = true;
  return entry;
}

const ForeignWindow* X11Backend::knownState(Window window) {
  ForeignWindow* entry = foreign(window);
  if (entry == nullptr || entry->stateKnown) return entry;
  bool gone = false;
  readRawProperty(display_, window, XA_WM_NAME, &gone, 0);  // one cheap existence test
  if (gone) {
    windowIsGone(window);
    return nullptr;
  }
  auto state = readLongProperty(display_, window, atoms_.wmState, atoms_.wmState);
  entry->hasWmState = state.has_value();
  entry->iconic = state && !state->empty() && static_cast<long>((*state)[0]) == kIconicState;
  if (!entry->iconic) {
    if (auto netState = readLongProperty(display_, window, atoms_.netWmState, XA_ATOM)) {
      for (unsigned long atom : *netState)
        if (atom == atoms_.netWmStateHidden) entry->iconic = true;
    }
  }
  entry->stateKnown = true;
  return entry;
}

void X11Backend::windowIsGone(Window window) {
  if (window == wmCheck_) {
    wmKnown_ = false;
    activeKnown_ = false;
  }
  // Asked about again (the root may still name it active), it costs no request.
  if (goneIds_.size() >= 1024) goneIds_.clear();
  goneIds_.insert(window);
  if (window == lastForeignActive_) lastForeignActive_ = 0;
  if (window == focusClient_ || window == focusSeen_) focusKnown_ = false;
  if (foreign_.erase(window) == 0) return;
  // Told at the next turn of the loop: the core may be inside a call about this window.
  goneWindows_.push_back(window);
}

void X11Backend::reportGoneWindows() {
  std::vector<Window> gone;
  gone.swap(goneWindows_);
  if (windowGone_)
    for (Window window : gone) windowGone_(window);
}

void X11Backend::forgetBadWindows() {
  if (!hasBadWindows()) return;
  for (XID window : takeBadWindows()) {
    if (own(window) == nullptr) windowIsGone(window);
  }
}

bool X11Backend::wmPresent() { return checkWindow() != 0; }

Window X11Backend::checkWindow() {
  if (wmKnown_) return wmCheck_;
  wmKnown_ = true;
  wmCheck_ = 0;
  auto check = readLongProperty(display_, root_, atoms_.netSupportingWmCheck, XA_WINDOW);
  if (!check || check->empty()) return 0;
  // A stale check window left by a manager that died does not point at itself.
  auto self = readLongProperty(display_, (*check)[0], atoms_.netSupportingWmCheck, XA_WINDOW);
  if (!self || self->empty() || (*self)[0] != (*check)[0]) return 0;
  wmCheck_ = (*check)[0];
  // Its destruction says the manager has gone.
  XSelectInput(display_, wmCheck_, StructureNotifyMask);
  return wmCheck_;
}

Window X11Backend::rawActiveWindow() {
  if (activeKnown_) return activeRaw_;
  // Read whatever its type: some tools write it as CARDINAL.
  auto active = readLongProperty(display_, root_, atoms_.netActiveWindow, AnyPropertyType);
  activeSet_ = active.has_value();
  activeRaw_ = active && !active->empty() ? (*active)[0] : 0;
  activeKnown_ = true;
  return activeRaw_;
}

void X11Backend::onPropertyNotify(XEvent& event) {
  const XPropertyEvent& property = event.xproperty;
  if (property.window == root_) {
    if (property.atom == atoms_.netActiveWindow) {
      activeKnown_ = false;
      // A window named anew may have an id the server gave out again.
      goneIds_.clear();
      // While a dialog is modal its owner never stays active. Otherwise, the manager
      // made the icon active (on its map, on a click): given back at once, not at the
      // next tick.
      Window named = rawActiveWindow();
      if (blockedWindows_ > 0) {
        redirectActivation(named);
      } else if (const OwnWindow* window = own(named);
                 window != nullptr && window->kind == WindowKind::Icon) {
        giveActivationBack();
      }
    }
    // A manager that takes no WM_S<screen> selection (fluxbox) still says it is there.
    if (property.atom == atoms_.netSupportingWmCheck) managerChanged();
    if (property.atom == citizen_.netWorkarea) {
      watchStruts();
      workAreaChanged();
    }
    return;
  }
  auto found = foreign_.find(property.window);
  if (found == foreign_.end()) return;
  ForeignWindow& window = found->second;
  // A change we made ourselves is already in the entry.
  if (property.atom == atoms_.netWmName) {
    if (window.ownNetWrites > 0) --window.ownNetWrites;
    else window.titleKnown = false;
  } else if (property.atom == XA_WM_NAME) {
    if (window.ownWmWrites > 0) --window.ownWmWrites;
    else window.titleKnown = false;
  } else if (property.atom == atoms_.wmState || property.atom == atoms_.netWmState) {
    window.stateKnown = false;
  }
}

void X11Backend::onDestroyNotify(XEvent& event) {
  if (strutsEvent(event.xdestroywindow.event, event.xdestroywindow.window)) return;
  if (managerOwner_ != None && event.xdestroywindow.window == managerOwner_) managerChanged();
  if (panelTakesDestroy(event.xdestroywindow.window)) return;
  windowIsGone(event.xdestroywindow.window);
}

}  // namespace platform
