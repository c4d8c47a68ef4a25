// What the tick asks about other programs' windows, kept between ticks. Each entry is
// read from the server once and read again only after an event says it changed: the
// root's PropertyNotify for the active window and the manager's check window, each
// watched window's PropertyNotify for its title and state, and DestroyNotify (or a
// BadWindow error) for a window gone, whose entry and handle are given up then.
//
// The watched windows' PropertyNotify come on a second connection (x11_property_watch.h)
// that the loop does not sleep on: the manager's answers to our title writes would
// otherwise wake it each time. They are taken in where the cache is asked, at most once
// per freshness period, as the main connection's are.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>

#include <cstdio>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_error_trap.h"
#include "platform/backend/x11/x11_properties.h"
#include "platform/backend/x11/x11_xcb_reads.h"

namespace platform {
namespace {

constexpr long kIconicState = 3;

// Every watched window's events asked for anew on the main connection with `mask`, when
// the second connection opens or ends: what was read of them is read again, and none of
// our writes' notifications is still to come where they were counted.
void listenAnew(Display* display, std::unordered_map<Window, ForeignWindow>& windows, long mask) {
  for (auto& [window, entry] : windows) {
    XSelectInput(display, window, mask);
    entry.titleKnown = false;
    entry.stateKnown = false;
    entry.ownNetWrites = 0;
    entry.ownWmWrites = 0;
  }
}

// A window's two titles, asked in one batch with whatever else is asked of it.
struct TitleAsked {
  xcb_get_property_cookie_t net;
  xcb_get_property_cookie_t wm;
};

TitleAsked askTitle(xcb_connection_t* connection, Window window, Atom netWmName) {
  return {askRawProperty(connection, window, netWmName), askRawProperty(connection, window, XA_WM_NAME)};
}

// Both answers are always taken, so that none is left waiting on the connection.
TitleProperties takeTitle(Display* display, const TitleAsked& asked, Window window, Atom netWmName,
                          bool* gone, bool* cut) {
  bool netGone = false;
  bool wmGone = false;
  bool netCut = false;
  bool wmCut = false;
  TitleProperties title;
  title.netWmName = takeRawProperty(display, asked.net, window, netWmName, &netGone, kMaxWholeProperty, &netCut);
  title.wmName = takeRawProperty(display, asked.wm, window, XA_WM_NAME, &wmGone, kMaxWholeProperty, &wmCut);
  *gone = netGone || wmGone;
  *cut = netCut || wmCut;
  return title;
}

}  // namespace

void X11Backend::catchUpEvents() {
  // Events already on the connection are taken in without asking the server anything,
  // so an answer is never older than what the server has told us; right after the loop
  // has taken them all in (the tick runs then), that is not even looked at again.
  if (monotonicCoarseMs() - drainedAtMs_ > kFreshEventsMs || eventsWaiting())
    dispatchPendingEvents();
  forgetBadWindows();
  // The watch's connection is not polled: a change that came while the loop slept (the
  // window retitled just before an end signal woke it) is still on its socket.
  if (propertyWatch_.isOpen() &&
      (!watchFresh_ || monotonicCoarseMs() - watchTakenAtMs_ > kFreshEventsMs))
    takeWatchedChanges();
}

long X11Backend::foreignMainEvents() const {
  return propertyWatch_.isOpen() ? kForeignMainEvents : kForeignEvents;
}

void X11Backend::openPropertyWatch() {
  propertyWatchTried_ = true;
  std::string error;
  if (!propertyWatch_.open(DisplayString(display_), &error)) {
    std::fprintf(stderr,
                 "horlogix: cannot open a second connection to the X server (%s); other "
                 "windows' property changes are heard on the main one\n",
                 error.c_str());
    return;
  }
  // The windows watched so far move over. Our writes to them are on the server first,
  // so that none of their notifications is expected on the new connection; from the
  // watch's answer on, every change comes there. What changed in between is read anew.
  XSync(display_, False);
  std::vector<unsigned long> windows;
  for (const auto& entry : foreign_) windows.push_back(entry.first);
  if (!propertyWatch_.watch(windows.data(), windows.size())) {
    propertyWatchBroke();
    return;
  }
  watchTakenAtMs_ = monotonicCoarseMs();
  listenAnew(display_, foreign_, kForeignMainEvents);
}

void X11Backend::takeWatchedChanges() {
  watchTakenAtMs_ = monotonicCoarseMs();
  watchFresh_ = true;
  if (!propertyWatch_.take([this](unsigned long window, unsigned long atom) {
        foreignPropertyChanged(static_cast<Window>(window), static_cast<Atom>(atom));
      }))
    propertyWatchBroke();
}

void X11Backend::propertyWatchBroke() {
  std::fprintf(stderr,
               "horlogix: the second connection to the X server has ended (%s); other "
               "windows' property changes are heard on the main one\n",
               propertyWatch_.brokenReason().c_str());
  propertyWatch_.close();
  // Their changes come on the main connection from its next request on, after every
  // write of ours sent before it: none of those writes' notifications is to come, and
  // whatever changed while nobody listened is read anew.
  listenAnew(display_, foreign_, kForeignEvents);
}

ForeignWindow* X11Backend::foreign(Window window) {
  if (window == 0 || window > 0x1FFFFFFFu || own(window) != nullptr) return nullptr;
  if (goneIds_.count(window) != 0) return nullptr;
  auto [entry, inserted] = foreign_.try_emplace(window);
  if (!inserted) return &entry->second;
  // From now on its changes come to us as events. A window already gone answers with
  // BadWindow, and is forgotten when the error arrives. On the watch's connection the
  // selection is answered before the caller reads the window on the main one, so that
  // no change falls between the reading and the watching.
  XSelectInput(display_, window, foreignMainEvents());
  if (propertyWatch_.isOpen()) {
    unsigned long id = window;
    if (!propertyWatch_.watch(&id, 1)) propertyWatchBroke();
  }
  return &foreign_.at(window);
}

const ForeignWindow* X11Backend::knownTitle(Window window) {
  ForeignWindow* entry = foreign(window);
  if (entry == nullptr || entry->titleKnown) return entry;
  // Both titles asked together, in one round trip; a window gone answers BadWindow.
  TitleAsked asked = askTitle(XGetXCBConnection(display_), window, atoms_.netWmName);
  bool gone = false;
  bool cut = false;
  TitleProperties title = takeTitle(display_, asked, window, atoms_.netWmName, &gone, &cut);
  if (gone) {
    windowIsGone(window);
    return nullptr;
  }
  keepTitle(*entry, std::move(title), cut);
  return entry;
}

void X11Backend::keepTitle(ForeignWindow& entry, TitleProperties title, bool cut) {
  entry.title = std::move(title);
  entry.titleCut = cut;
  entry.netText = decodeTitle(entry.title.netWmName);
  entry.wmText = decodeTitle(entry.title.wmName);
  entry.titleKnown = true;
}

const ForeignWindow* X11Backend::knownState(Window window) {
  ForeignWindow* entry = foreign(window);
  if (entry == nullptr || entry->stateKnown) return entry;
  // Both states asked together, in one round trip; a window gone answers BadWindow. A
  // window whose state is asked for (the active one) has its title asked next: while its
  // title is not known yet, that goes in the same round trip.
  xcb_connection_t* connection = XGetXCBConnection(display_);
  auto wmStateAsked = askLongProperty(connection, window, atoms_.wmState, atoms_.wmState);
  auto netStateAsked = askLongProperty(connection, window, atoms_.netWmState, XA_ATOM);
  const bool withTitle = !entry->titleKnown;
  TitleAsked titleAsked{};
  if (withTitle) titleAsked = askTitle(connection, window, atoms_.netWmName);
  bool gone = false;
  bool netGone = false;
  auto state = takeLongProperty(connection, wmStateAsked, atoms_.wmState, &gone);
  auto netState = takeLongProperty(connection, netStateAsked, XA_ATOM, &netGone);
  if (withTitle) {
    bool titleGone = false;
    bool cut = false;
    TitleProperties title = takeTitle(display_, titleAsked, window, atoms_.netWmName, &titleGone, &cut);
    if (!titleGone) keepTitle(*entry, std::move(title), cut);
    gone = gone || titleGone;
  }
  if (gone || netGone) {
    windowIsGone(window);
    return nullptr;
  }
  entry->hasWmState = state.has_value();
  entry->iconic = state && !state->empty() && static_cast<long>((*state)[0]) == kIconicState;
  if (!entry->iconic && netState) {
    for (unsigned long atom : *netState)
      if (atom == atoms_.netWmStateHidden) entry->iconic = true;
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
  auto check = start_.fresh ? start_.wmCheck
                            : readLongProperty(display_, root_, atoms_.netSupportingWmCheck, XA_WINDOW);
  if (!check || check->empty()) return 0;
  // A stale check window left by a manager that died does not point at itself. One that
  // owns the manager's selection is the running manager's (the server drops a selection
  // when its owner goes), which the start has just read.
  bool owned = start_.fresh && start_.managerOwner != None && (*check)[0] == start_.managerOwner;
  if (!owned) {
    auto self = readLongProperty(display_, (*check)[0], atoms_.netSupportingWmCheck, XA_WINDOW);
    if (!self || self->empty() || (*self)[0] != (*check)[0]) return 0;
  }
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
  // With the watch open they come there too (and this one, on a window selected for
  // a transfer of the clipboard's, is not counted twice).
  if (!propertyWatch_.isOpen()) foreignPropertyChanged(property.window, property.atom);
}

void X11Backend::foreignPropertyChanged(Window id, Atom atom) {
  auto found = foreign_.find(id);
  if (found == foreign_.end()) return;
  ForeignWindow& window = found->second;
  // A change we made ourselves is already in the entry. Its notification comes after
  // the write, in the server's order of changes to the window, whichever connection
  // carries it.
  if (atom == atoms_.netWmName) {
    if (window.ownNetWrites > 0) --window.ownNetWrites;
    else window.titleKnown = false;
  } else if (atom == XA_WM_NAME) {
    if (window.ownWmWrites > 0) --window.ownWmWrites;
    else window.titleKnown = false;
  } else if (atom == atoms_.wmState || atom == atoms_.netWmState) {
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
