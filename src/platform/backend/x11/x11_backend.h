// The real desktop: the Backend on Xlib with EWMH. To understand it, start at
// waitForInput (x11_wait.cpp), which sleeps on the X connection, a timerfd and a
// signalfd and feeds each X event through the handler table of x11_events.cpp.
//
// An idle tick makes no round trip: what the tick asks about other programs' windows
// (the active window, iconic state, titles, whether a window manager runs) is kept in
// x11_window_cache.cpp and refreshed from PropertyNotify and DestroyNotify events, and
// errors are caught by one quiet handler instead of a sync per call.
//
// Implemented: our own top-level windows (the icon: unframed, never focused by a map or
// a click; dialogs and message boxes: framed, focusable; popups: override-redirect, with
// the pointer and keyboard grabbed while shown), presenting their pixels with XPutImage,
// clicks on the icon as WM_NC* messages (left and right button), dragging the icon,
// clicks and keys on the other windows, close requests, titles of any window (UTF-8),
// with a record on every window we retitle of the title it had (x11_title_record.cpp),
// active window, iconic state, activation, the bell, moving the icon from its menu, the
// wall-clock timer wake-up, the end signals (SIGTERM, SIGINT, SIGHUP), and the icon in a
// panel instead of on the desktop (a StatusNotifierItem or the X11 system tray).
//
// Files: x11_backend.cpp (opening, time, readings, bell, sound), x11_wait.cpp,
// x11_events.cpp, x11_pointer.cpp (clicks, drags, popup grabs, moving), x11_own_windows.cpp,
// x11_titles.cpp, x11_title_record.cpp, x11_window_cache.cpp (with x11_property_watch.cpp,
// other programs' windows' property changes on a second connection), x11_desktop.cpp,
// x11_keyboard.cpp (keys through the input method), x11_dialog_windows.cpp,
// x11_clipboard.cpp (CLIPBOARD and PRIMARY), x11_tray.cpp (the icon in a panel's tray,
// with platform/panel/).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/wall_clock_timer.h"
#include "platform/backend/map_watch.h"
#include "platform/backend/x11/x11_atoms.h"
#include "platform/backend/x11/x11_citizen_atoms.h"
#include "platform/backend/x11/x11_properties.h"
#include "platform/backend/x11/x11_property_watch.h"
#include "platform/backend/x11/x11_tray.h"
#include "platform/kernel/zone_watch.h"
#include "platform/win16.h"

namespace platform {

struct X11Clipboard;

// Where the backend sends the messages input turns into (the window manager's queue in
// the program; a recorder in tests).
using MessagePoster = std::function<void(NativeWindow, UINT, WPARAM, LPARAM)>;
// Where the backend says that the user dragged the icon to a new place (the top left
// corner on the screen).
using IconMover = std::function<void(NativeWindow, int x, int y)>;
// Where the backend says that another program's window is gone for good.
using WindowGoneSink = std::function<void(NativeWindow)>;
// What runs when the process is asked to end (SIGTERM, SIGINT, SIGHUP): inside the
// message loop, never in a signal handler.
using EndRequest = std::function<void()>;

// The two title properties of a window, each absent or present.
struct TitleProperties {
  std::optional<RawProperty> netWmName;
  std::optional<RawProperty> wmName;
  bool operator==(const TitleProperties&) const = default;
};

// Another program's window as far as the tick needs it, kept up to date from events.
struct ForeignWindow {
  bool titleKnown = false;
  TitleProperties title;
  bool titleCut = false;  // longer than can be read whole: never retitled
  std::string netText;  // the decoded texts of the two properties
  std::string wmText;
  bool stateKnown = false;
  bool hasWmState = false;  // the window manager manages it
  bool iconic = false;
  // Writes of our own whose PropertyNotify is still to come, per property: they change
  // nothing we do not know already.
  int ownNetWrites = 0;
  int ownWmWrites = 0;
  // Set while the window carries a title we wrote: the properties it had before (its
  // own), its own title as text, and the text we wrote last. Mirrored in properties of
  // our own on the window, so that a later start can give the title back after a crash.
  bool decorated = false;
  TitleProperties own;
  std::string ownText;
  std::string written;
};

// Sizes and positions here are the server's, in device pixels.
struct OwnWindow {
  WindowKind kind = WindowKind::Other;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool mapped = false;  // asked to be shown
  bool titled = false;
  std::string title;
  bool unpainted = true;  // nothing sent since the image was made
  bool topmost = false;
  // A dialog or box: modal over its owner. blocked: the owner of one (disabled), which
  // never keeps the activation. shownOrder: when it was last shown, the top one highest.
  bool modal = false;
  bool blocked = false;
  std::uint64_t shownOrder = 0;
  bool mapDeferred = false;  // shown, but mapped only when the loop next waits
  bool defaultPlace = false;  // the icon at its default place, ours to fit to the desktop
  bool frameAsked = false;    // the manager was asked for the icon's frame when it was made
  // The frame this manager gave an icon before (kept on the root), used instead of
  // asking: the manager's own figure is looked at once the icon is mapped.
  bool frameRemembered = false;
  long rememberedFrame[4] = {0, 0, 0, 0};
  long eventMask = 0;  // what the window was created selecting
  bool placeToCheck = false;  // the icon just mapped: is it where it was asked to be?
  bool inFrame = false;  // reparented by the manager, as the event stream last told
  // The icon was shown before any manager ran, and one has framed it since: the place the
  // manager gives it then is the manager's, not a move of the user's.
  bool shownUnmanaged = false;
  bool adopted = false;
  // The icon put at its default place by us: where, and its distances (device pixels)
  // from the work area's left and bottom edges, so that it follows the work area when a
  // panel or a toolbar appears after it (a manager started with the program).
  bool followsWorkArea = false;
  int defaultX = 0;
  int defaultY = 0;
  int marginLeft = 0;
  int marginBottom = 0;
  int askedX = 0;
  int askedY = 0;
  std::vector<std::uint32_t> pixels;  // the last surface presented, 0x00RRGGBB
  // The surface `pixels` was last made equal to, and its showings then: while both still
  // hold, only the surface's changed rows can differ from `pixels`.
  const Surface* syncedSurface = nullptr;
  std::uint64_t syncedShowings = 0;
  // The icon's window background: the colour of its picture's bottom right corner (the
  // desktop's, behind the caption), for a manager that makes the window larger than the
  // picture (i3's smallest floating size).
  std::uint32_t background = 0xFFFFFF;
  XImage* image = nullptr;            // over `pixels`
};

class X11Backend final : public Backend {
 public:
  // Opens the display named by $DISPLAY; null with the reason in *error when it cannot.
  static std::unique_ptr<X11Backend> open(std::string* error, MessagePoster poster,
                                          IconMover mover = {});
  ~X11Backend() override;

  // From now on SIGTERM, SIGINT and SIGHUP only wake the loop, which then runs `request`.
  // False, with the signals left as they were, when they cannot be caught this way.
  bool catchEndSignals(EndRequest request);
  void onWindowGone(WindowGoneSink sink) { windowGone_ = std::move(sink); }
  // At a first start on this display: every window that still shows exactly the title an
  // earlier instance wrote on it gets the title it had before back; a window that has
  // changed its title since keeps it. Either way our record on it goes. Done once the
  // first windows' maps are on their way (a round trip a window, which need not hold
  // up the icon), and always before any title of ours is written or an event taken in.
  void restoreTitlesLeftDecorated() { titlesToRestore_ = true; }
  // Every window that still carries a title we wrote gets its own back, and our record
  // on it goes (at the end of the process).
  void giveBackEveryTitle();

  std::int64_t nowMs() override;
  void waitForInput(std::int64_t deadlineMs) override;
  void beforeWait() override;
  bool consumeTimerRelease() override { return true; }
  std::int64_t firstTimerDueMs(std::int64_t nowMs, std::int64_t periodMs) override;
  std::int64_t timerDueAfterClockWentBack(std::int64_t dueMs, std::int64_t periodMs,
                                          std::int64_t nowMs) override;

  std::uint64_t freeMemoryBytes() override;
  int freeResourcesPercent() override;

  NativeWindow createWindow(WindowKind kind, int width, int height) override;
  void destroyWindow(NativeWindow window) override;
  void setVisible(NativeWindow window, bool visible) override;
  void setTopmost(NativeWindow window, bool topmost) override;
  void moveWindow(NativeWindow window, int x, int y) override;
  void moveToDefaultPlace(NativeWindow window, int x, int y) override;
  int scaleFactor() override { return scale_; }
  void fitScaleTo(int width, int height) override;
  void present(NativeWindow window, const Surface& surface) override;
  void startIconMove(NativeWindow window) override;
  void setDialogFrame(NativeWindow window, NativeWindow owner, bool resizable) override;
  void setEnabled(NativeWindow window, bool enabled) override;
  void bringDialogsToFront() override;
  void screenSize(int* width, int* height) override;
  RECT desktopWorkArea() override;

  std::string title(NativeWindow window) override;
  void readTitle(NativeWindow window, std::string& out) override;
  void setTitle(NativeWindow window, const std::string& title) override;
  bool exists(NativeWindow window) override;
  bool isShown(NativeWindow window) override;
  bool isIconic(NativeWindow window) override;
  NativeWindow activeWindow() override;
  void activate(NativeWindow window) override;

  void bell() override;
  bool playSound(const std::string& label, const PcmSound& sound) override;

  // x11_instance_claim.cpp
  std::string claimFirstInstance(const std::string& token) override;
  std::string claimSelectionName() const;  // _HORLOGIX_U<uid>_S<screen>
  void watchDescriptor(int fd) override {
    watchedFd_ = fd;
    watchedReady_ = true;
  }
  bool watchedMayHaveInput() override { return watchedReady_; }
  void watchedDrained() override { watchedReady_ = false; }

  // x11_clipboard.cpp
  void offerSelection(Selection which, const std::string& text) override;
  std::string selectionText(Selection which) override;

  // x11_tray.cpp: from now on the icon goes to a panel when it is shown.
  void usePanel(PanelHooks hooks);
  std::uint64_t panelSignalsSent() const;

  Display* display() const { return display_; }
  // The position of one of our windows on the screen as last reported by the server.
  POINT ownWindowPosition(NativeWindow window) const;
  XRectangle workArea();
  POINT keptOnScreen(const OwnWindow& window, int x, int y);

 private:
  using EventHandler = void (X11Backend::*)(XEvent&);
  static const EventHandler* eventHandlers();

  X11Backend(Display* display, MessagePoster poster, IconMover mover);

  // x11_events.cpp
  void dispatchPendingEvents();
  bool eventsWaiting();  // queued already, or possibly brought in by a reply
  // Sends what is buffered. Xlib's flush also reads the socket, a system call each time;
  // with nothing new to send it is skipped, and what arrives waits for poll to see it.
  void flush();
  // x11_wait.cpp
  void armTimer(std::int64_t realMs);
  void disarmTimer();
  void onButtonPress(XEvent& event);
  void onButtonRelease(XEvent& event);
  void onMotionNotify(XEvent& event);
  void onKeyPress(XEvent& event);
  void onKeyRelease(XEvent& event);
  void onKeymapNotify(XEvent& event);
  void onClientMessage(XEvent& event);
  void onExpose(XEvent& event);
  void onConfigureNotify(XEvent& event);
  void onMapNotify(XEvent& event);
  void onPropertyNotify(XEvent& event);
  void onFocusIn(XEvent& event);
  void onSelectionRequest(XEvent& event);
  void onDestroyNotify(XEvent& event);
  // x11_clipboard.cpp: the selections' events, passing on what is not theirs
  void onSelectionRequestEvent(XEvent& event);
  void onSelectionClear(XEvent& event);
  void onPropertyNotifyEvent(XEvent& event);
  X11Clipboard& clipboard();
  Atom selectionAtom(Selection which);
  bool awaitClipboardEvent(int type, Atom atom, XEvent* out, std::int64_t deadlineMs);
  std::optional<std::string> receivePasted();  // nullopt: not in a type read as text
  void answerSelectionRequest(const XSelectionRequestEvent& request);
  void startOutgoing(Window requestor, Atom property, Atom type, std::string data);
  bool continueOutgoing(const XPropertyEvent& event);
  void takeEndSignals();
  void forgetBadWindows();

  // x11_dialog_windows.cpp: the top modal dialog or box (0: none) and the rule that it,
  // never its disabled owner, is the active window.
  Window topModal() const;
  void redirectActivation(Window window);
  void raiseToFront(Window window);

  // x11_keyboard.cpp
  XIC inputContextFor(Window window);
  void forgetInputContext(Window window);
  void postShiftState(Window window, unsigned int state);
  bool heldKeyEvent(XEvent& event);

  // x11_pointer.cpp
  bool popupTakesPress(const XButtonEvent& press);
  bool popupTakesRelease(const XButtonEvent& release);
  void grabForPopup();
  void releasePopup(Window window);
  void startIconPress(const XButtonEvent& press);
  bool finishIconDrag(const XButtonEvent& release);
  bool moveTakesEvent(XEvent& event);
  void grabForMove();
  void endIconMove(bool drop);

  // x11_own_windows.cpp
  OwnWindow* own(NativeWindow window);
  void moveNative(NativeWindow window, int x, int y);  // in device pixels
  // A position on the screen (device pixels) as the mouse messages carry it: in the
  // program's pixels.
  LPARAM logicalPoint(int x, int y) const;
  int toLogical(int deviceValue) const;
  void repaint(Window window, OwnWindow& own);
  void writeWindowState(Window window, const OwnWindow& own);
  void sendAboveRequest(Window window, bool above);

  // x11_citizen.cpp: what every top-level window of ours carries, pings, startup
  // notification.
  void markAsOurs(Window window);
  void answerPing(const XClientMessageEvent& message);
  void answerPingsNow();  // while a sound plays
  void endStartupNotification();
  void waitAnsweringPings(std::int64_t ms);
  // x11_map_watch.cpp: mapping, and mapping again what the window manager lost.
  void mapOwn(Window id, OwnWindow& own);
  void mapDeferredWindows();
  void afterFirstMap();
  void prepareIconMap(Window id, OwnWindow& own);
  bool frameExtents(Window id, long extents[4], bool ask);
  // Asks the manager for the frame it will give the window, when it takes such requests.
  bool askFrameExtents(Window id);
  bool readFrameExtents(Window id, long extents[4]);
  bool awaitFrameExtents(Window id, long extents[4]);
  bool rememberedIconFrame(long extents[4]);
  void rememberIconFrame(const long extents[4]);
  bool outerFrame(Window id, XRectangle* outer);
  void fitIconFrameInWorkArea(Window id, OwnWindow& own);
  // _NET_WORKAREA changed: an icon still at its default place moves to the new one.
  void workAreaChanged();
  bool managerHasWindow(Window id);
  void mapNoticed(Window id, OwnWindow& own);
  void lookAtPendingMaps();
  int mapWatchTimeoutMs(int timeoutMs);
  void watchManagerSelection();
  void managerChanged();
  // x11_struts.cpp: the work area from panels' reserved edges when the manager gives none.
  void watchStruts();
  XRectangle reservedArea();
  // An event seen through the root's substructure (true): looked at for docks, then dropped.
  bool strutsEvent(Window event, Window window, bool mapChange = true);
  void onUnmapNotify(XEvent& event);
  void writeSizeHints(Window id, const OwnWindow& own);

  // x11_window_cache.cpp
  void catchUpEvents();
  // The events we select on another program's window on the main connection: its
  // property changes too while the watch is not open.
  long foreignMainEvents() const;
  void openPropertyWatch();
  void takeWatchedChanges();
  void propertyWatchBroke();
  void foreignPropertyChanged(Window window, Atom atom);
  ForeignWindow* foreign(Window window);  // null for ours and for bad ids; watches it
  const ForeignWindow* knownTitle(Window window);
  const ForeignWindow* knownState(Window window);
  void keepTitle(ForeignWindow& entry, TitleProperties title, bool cut);
  void windowIsGone(Window window);
  void reportGoneWindows();
  bool wmPresent();
  Window checkWindow();
  // The root's properties the start needs, asked together right after the atoms
  // (x11_start_reads.cpp); each is used in place of its own read until the first map.
  struct StartReads {
    bool fresh = false;
    Window managerOwner = None;
    std::optional<std::vector<unsigned long>> workArea, wmCheck, iconFrame, supported, active;
  };
  void readAtStart();
  std::optional<std::vector<unsigned long>> supportedAtoms();
  StartReads start_;
  std::optional<std::vector<unsigned long>> heldWorkArea_;  // the last read, until the first map
  bool workAreaHeld_ = false;
  Window rawActiveWindow();

  // x11_desktop.cpp
  Window focusedClient();  // the input focus's client window (0: none)
  Window clientOf(Window focus);
  Window clientBelow(Window window, int depth);
  bool hasWmState(Window window);
  bool managerRuns();
  void giveActivationBack();
  void onFocusChange(XEvent& event);

  // x11_titles.cpp, x11_title_record.cpp
  const std::string& currentTitle(const ForeignWindow& window) const;
  std::string decodeTitle(const std::optional<RawProperty>& property) const;
  RawProperty wmNameFor(const std::string& text);
  void writeTitle(Window window, ForeignWindow& record, const std::string& text);
  void putTitleProperty(Window window, ForeignWindow& record, Atom property,
                        const std::optional<RawProperty>& value);
  void putRecord(Window window, const ForeignWindow& record, bool whole);
  void dropRecord(Window window);

  void post(Window window, UINT message, WPARAM wParam, LPARAM lParam);

  // x11_tray.cpp: each panelTakes* answers whether the panel dealt with it.
  bool panelHolds(Window window) const;
  bool panelTakesVisible(Window window, OwnWindow& own, bool visible);
  bool panelTakesPresent(Window window, const Surface& surface);
  bool panelTakesExpose(Window window);
  bool panelTakesConfigure(const XConfigureEvent& configure);
  bool panelTakesClientMessage(const XClientMessageEvent& message);
  bool panelTakesDestroy(Window window);
  bool panelTakesReparent(const XReparentEvent& reparent);
  bool panelTakesMap(Window window);
  void onReparentNotify(XEvent& event);
  int panelDescriptor(short* events) const;  // -1: none
  bool panelProcessSoon() const;
  void panelProcess();
  bool openPanelItem();
  bool showPanelItem();
  void choosePanelWay(bool tryItem = true);
  void onWatcherChanged(bool present);
  void refreshPanelIcon();
  void putIconOnDesktop(OwnWindow& window);
  bool takeIconOffDesktop();
  bool dockInTray();
  void leaveTray();
  void writeEmbedInfo(bool mapped);
  void repaintTray();

  Display* display_;
  int scale_ = 1;  // device pixels per pixel of the program (Xft.dpi), fixed at open
  int screen_;
  Window root_;
  Visual* visual_;
  X11Atoms atoms_;
  MessagePoster poster_;
  int timerFd_ = -1;
  int watchedFd_ = -1;         // another instance's messages arrive here
  bool watchedReady_ = true;   // it may hold some: not read empty since poll said so
  Window claimWindow_ = None;  // owns the first instance's selection
  int signalFd_ = -1;
  EndRequest endRequest_;
  WindowGoneSink windowGone_;
  std::unordered_map<Window, OwnWindow> ownWindows_;
  std::unordered_map<Window, ForeignWindow> foreign_;
  // Those windows' property changes, on a second connection opened at the first wait
  // (once the first windows' maps are out); until then, or should it fail, they come on
  // the main connection. Its events are taken in at the first look after each wait, and
  // again once what was taken in last is older than the freshness period (monotonic).
  PropertyWatch propertyWatch_;
  bool propertyWatchTried_ = false;
  bool watchFresh_ = false;
  std::int64_t watchTakenAtMs_ = -1'000'000;
  std::vector<Window> goneWindows_;
  std::unordered_set<Window> goneIds_;  // gone since the active window last changed
  // The window manager's check window (None: none runs) and the window the root's
  // _NET_ACTIVE_WINDOW names, each read again only after an event says it changed.
  // No _NET_WORKAREA on the root: the root's children are watched for docks, and the
  // area they leave is kept here.
  bool strutWatch_ = false;
  XRectangle strutsArea_{};
  bool wmKnown_ = false;
  Window wmCheck_ = 0;
  bool activeKnown_ = false;
  bool activeSet_ = false;  // the root carries _NET_ACTIVE_WINDOW at all
  Window activeRaw_ = 0;
  // Another program's window seen active last: it gets the activation back whenever the
  // icon is given it. The input focus last walked up to its client, and that client.
  Window lastForeignActive_ = 0;
  std::int64_t gaveBackAtMs_ = -1'000'000;
  static constexpr std::int64_t kGiveBackPauseMs = 200;
  bool focusKnown_ = false;
  bool rootFocusWatched_ = false;
  Window focusSeen_ = 0;
  Window focusClient_ = 0;
  IconMover mover_;
  // The last left press, for telling a double click.
  Window lastPressWindow_ = 0;
  Time lastPressTime_ = 0;
  // A left press on the icon that may become a drag: where in the icon it was made and
  // where on the screen.
  Window pressedIcon_ = 0;
  int pressX_ = 0;
  int pressY_ = 0;
  int pressRootX_ = 0;
  int pressRootY_ = 0;
  bool dragging_ = false;
  // The shown popup, whether it holds the grabs yet, and the button whose release is
  // dropped because its press dismissed a popup.
  Window popup_ = 0;
  bool popupGrabbed_ = false;
  unsigned int swallowRelease_ = 0;
  // The icon being moved from its menu: where it was, where the pointer sits in it, and
  // whether the grabs are held yet.
  Window movingIcon_ = 0;
  bool moveGrabbed_ = false;
  int moveStartX_ = 0;
  int moveStartY_ = 0;
  int moveOffsetX_ = 0;
  int moveOffsetY_ = 0;
  // The input method (XIM) and one input context per window that has had a key; the
  // Shift state last posted as a key message.
  bool inputMethodTried_ = false;
  XIM inputMethod_ = nullptr;
  std::unordered_map<Window, XIC> inputContexts_;
  bool shiftPosted_ = false;
  bool controlPosted_ = false;
  // How many of our windows are disabled owners now, and the count of shows so far.
  int blockedWindows_ = 0;
  std::uint64_t shows_ = 0;
  // Keys that were already down when one of our windows got the focus (KeymapNotify):
  // their presses (the server's repeats) are not ours and are dropped until the key is
  // released. A key held since before a dialog existed never acts on it.
  std::bitset<256> heldFromBefore_;
  // When the loop last took in every event that had arrived, on the monotonic clock.
  std::int64_t drainedAtMs_ = -1'000'000;
  unsigned long drainedSerial_ = 0;
  // When the timer expires next, in real-time ms; kTimerUnset when not known (it must be
  // set before it is relied on), kTimerOff when it is stopped.
  static constexpr std::int64_t kTimerUnset = -1;
  static constexpr std::int64_t kTimerOff = -2;
  static constexpr std::int64_t kTimerPeriodMs = 1000;
  std::int64_t timerNextMs_ = kTimerUnset;
  // When the backend opened (monotonic), and whether start-up's freed memory was handed back.
  std::int64_t openedAtMs_ = 0;
  bool afterFirstMapDone_ = false;  // the start's requests that wait until its map is sent
  bool startupTrimmed_ = false;
  // The titles an earlier instance left are still to be given back.
  bool titlesToRestore_ = false;
  void restoreTitlesNow();
  // NextRequest at the last flush: requests numbered from it on may still be buffered.
  unsigned long flushedSerial_ = 0;
  // Says when the time zone must be looked up again.
  ZoneWatch zoneWatch_;
  CitizenAtoms citizen_;
  MapWatch mapWatch_;
  // The unmapped window all of ours name as their client leader and group.
  Window leader_ = None;
  // The owner of the window manager selection, watched for its end.
  Window managerOwner_ = None;
  // From DESKTOP_STARTUP_ID: the launch that waits for our first window.
  std::string startupId_;
  bool startupEnded_ = false;
  // The selections' window and what we hold, made at the first copy or paste.
  std::shared_ptr<X11Clipboard> clipboard_;
  // The icon in a panel (null: on the desktop), and the last readings, for its tooltip.
  std::unique_ptr<IconPanel> panel_;
  std::uint64_t lastFreeBytes_ = 0;
  int lastFreePercent_ = 0;
};

// What we hear of every other program's window we keep an entry for: on the main
// connection its end and focus, and its property changes on the watch's connection (or,
// without one, on the main connection too).
constexpr long kForeignMainEvents = StructureNotifyMask | FocusChangeMask;
constexpr long kForeignEvents = PropertyChangeMask | kForeignMainEvents;

// How long after the loop took in the events an answer may rest on them alone.
constexpr std::int64_t kFreshEventsMs = 20;
std::int64_t monotonicCoarseMs();

// How far an arrow key moves the icon while it is being moved from its menu.
constexpr int kMoveKeyStep = 8;

// How far the pointer must move with the button down before a press on the icon drags it.
constexpr int kDragThreshold = 4;

// Milliseconds between two presses that still make a double click.
constexpr Time kDoubleClickMs = 500;

// (y << 16) | x, as the mouse messages carry a position.
constexpr LPARAM packPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(x & 0xFFFF));
}

}  // namespace platform
