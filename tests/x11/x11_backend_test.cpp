// The X11 backend on a real server with a real window manager (run-x11-tests.sh starts
// Xvfb and openbox). Other programs' windows are xterms; what the backend did is read
// back with xprop, xdotool and screenshots, never with the backend itself alone.
// GoogleTest comes before Xlib, whose macros (None, Bool...) would break it.
#include <gtest/gtest.h>

#include "platform/backend/x11/x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/x11/x11_titles.h"
#include "platform/core/popup_menu.h"
#include "platform/core/window_access.h"
#include "platform/sound/wave_decoder.h"

#include "x11_test_support.h"

extern char** environ;

namespace platform {
namespace {

struct Posted {
  NativeWindow window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct Moved {
  NativeWindow window;
  int x;
  int y;
  bool operator==(const Moved&) const = default;
};

using x11test::run;
using x11test::waitForWindowNamed;

std::string hex(NativeWindow window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(window));
  return text;
}

std::string xprop(NativeWindow window, const char* property) {
  return run("xprop -id " + hex(window) + " " + property + " 2>&1");
}

// The colour of one screen pixel, as ImageMagick names it ("srgb(51,102,153)").
std::string screenPixel(int x, int y) {
  std::string shot = testing::TempDir() + "x11-shot.png";
  run("import -window root " + shot);
  return run("/usr/bin/convert " + shot + " -format '%[pixel:p{" + std::to_string(x) + "," +
             std::to_string(y) + "}]' info:");
}

class X11BackendTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    backend_ = X11Backend::open(
                   &error,
                   [](NativeWindow w, UINT m, WPARAM wp, LPARAM lp) {
                     posted_.push_back({w, m, wp, lp});
                   },
                   [](NativeWindow w, int x, int y) { moved_.push_back({w, x, y}); })
                   .release();
    ASSERT_NE(backend_, nullptr) << error;
    backend_->onWindowGone([](NativeWindow w) { gone_.push_back(w); });
    char* argv[] = {const_cast<char*>("xterm"), const_cast<char*>("-T"),
                    const_cast<char*>("notes.txt"), const_cast<char*>("-e"),
                    const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
    ASSERT_EQ(posix_spawnp(&xtermPid_, "xterm", nullptr, nullptr, argv, environ), 0);
    xterm_ = waitForWindowNamed("^notes\\.txt$");
    ASSERT_NE(xterm_, 0u) << "the xterm's window did not appear within 10 s";
    // The manager takes the window on a little after it exists.
    ASSERT_TRUE(waitUntil([] { return xprop(xterm_, "WM_STATE").find("Normal") != std::string::npos; }));
  }

  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
    if (xtermPid_ > 0) {
      kill(xtermPid_, SIGTERM);
      waitpid(xtermPid_, nullptr, 0);
    }
  }

  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    posted_.clear();
    moved_.clear();
  }

  // Runs the backend's loop for a while, as the core's GetMessage would.
  static void pump(std::int64_t ms) {
    std::int64_t deadline = backend_->nowMs() + ms;
    while (backend_->nowMs() < deadline) backend_->waitForInput(deadline);
  }

  static bool waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 250; ++i) {
      if (condition()) return true;
      pump(20);
    }
    return condition();
  }

  static void activateXterm() {
    run("xdotool windowactivate --sync " + std::to_string(xterm_));
    ASSERT_TRUE(waitUntil([] { return backend_->activeWindow() == xterm_; }));
  }

  static NativeWindow showIcon(int x, int y, std::uint32_t colour) {
    NativeWindow icon = backend_->createWindow(WindowKind::Icon, 48, 52);
    Surface surface;
    surface.resize(48, 52, colour);
    backend_->moveWindow(icon, x, y);
    backend_->setVisible(icon, true);
    backend_->present(icon, surface);
    EXPECT_TRUE(waitUntil([&] { return backend_->isShown(icon); }));
    pump(100);
    return icon;
  }

  // The messages posted so far, pointer movements left out.
  static std::vector<UINT> postedMessages() {
    std::vector<UINT> messages;
    for (const Posted& p : posted_)
      if (p.message != WM_MOUSEMOVE) messages.push_back(p.message);
    return messages;
  }

  static inline X11Backend* backend_ = nullptr;
  static inline std::vector<Posted> posted_;
  static inline std::vector<Moved> moved_;
  static inline std::vector<NativeWindow> gone_;
  static inline pid_t xtermPid_ = 0;
  static inline NativeWindow xterm_ = 0;
};

// Our record on a retitled window, as xprop shows it ("" when there is none).
std::string record(NativeWindow window) {
  std::string out;
  for (const char* property :
       {"_HORLOGIX_OWN_NET_WM_NAME", "_HORLOGIX_OWN_WM_NAME", "_HORLOGIX_WRITTEN_TITLE"}) {
    std::string line = xprop(window, property);
    if (line.find("not found") == std::string::npos) out += line + "\n";
  }
  return out;
}

TEST_F(X11BackendTest, ReadsAndWritesTheTitleOfAnotherProgramsWindow) {
  activateXterm();
  EXPECT_EQ(backend_->activeWindow(), xterm_);
  EXPECT_EQ(backend_->title(xterm_), "notes.txt");

  // xterm knows only WM_NAME: it gets no _NET_WM_NAME from us, and gets back exactly
  // what it had.
  backend_->setTitle(xterm_, "15:00 - notes.txt");
  EXPECT_EQ(xprop(xterm_, "WM_NAME"), "WM_NAME(STRING) = \"15:00 - notes.txt\"");
  EXPECT_EQ(xprop(xterm_, "_NET_WM_NAME"), "_NET_WM_NAME:  not found.");
  EXPECT_EQ(backend_->title(xterm_), "15:00 - notes.txt");
  EXPECT_NE(record(xterm_), "");
  backend_->setTitle(xterm_, "notes.txt");
  EXPECT_EQ(xprop(xterm_, "WM_NAME"), "WM_NAME(STRING) = \"notes.txt\"");
  EXPECT_EQ(xprop(xterm_, "_NET_WM_NAME"), "_NET_WM_NAME:  not found.");
  EXPECT_EQ(record(xterm_), "") << "no record once the title is back";

  // A client with both gets both, and both back.
  run("xprop -id " + hex(xterm_) + " -f _NET_WM_NAME 8u -set _NET_WM_NAME notes.txt");
  pump(50);
  backend_->setTitle(xterm_, "15:01 - notes.txt");
  EXPECT_EQ(xprop(xterm_, "_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"15:01 - notes.txt\"");
  EXPECT_EQ(xprop(xterm_, "WM_NAME"), "WM_NAME(STRING) = \"15:01 - notes.txt\"");
  backend_->setTitle(xterm_, "notes.txt");
  EXPECT_EQ(xprop(xterm_, "_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"notes.txt\"");
  EXPECT_EQ(record(xterm_), "");
  run("xprop -id " + hex(xterm_) + " -remove _NET_WM_NAME");
  pump(50);

  // Text beyond Latin-1 comes back the same through WM_NAME: as COMPOUND_TEXT in a
  // UTF-8 locale, as UTF8_STRING where compound text cannot hold it.
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x98\x95";
  struct LocaleCase {
    const char* locale;
    const char* encoding;
  };
  for (LocaleCase c : {LocaleCase{"C", "UTF8_STRING"}, LocaleCase{"C.UTF-8", "COMPOUND_TEXT"}}) {
    SCOPED_TRACE(c.locale);
    ASSERT_NE(setlocale(LC_CTYPE, c.locale), nullptr);
    backend_->setTitle(xterm_, utf8 + c.locale);
    EXPECT_EQ(backend_->title(xterm_), utf8 + c.locale);
    EXPECT_NE(xprop(xterm_, "WM_NAME").find(c.encoding), std::string::npos);
  }
  setlocale(LC_CTYPE, "C");
  backend_->setTitle(xterm_, "notes.txt");
  EXPECT_EQ(xprop(xterm_, "WM_NAME"), "WM_NAME(STRING) = \"notes.txt\"");
}

TEST_F(X11BackendTest, SeesAnotherWindowMinimizedAndActivatesItAgain) {
  activateXterm();
  run("xdotool windowminimize --sync " + std::to_string(xterm_));
  EXPECT_TRUE(waitUntil([] { return backend_->isIconic(xterm_); }));
  // The manager marks the window iconic before its unmap has gone through.
  EXPECT_TRUE(waitUntil([] { return !backend_->isShown(xterm_); }));
  EXPECT_TRUE(backend_->exists(xterm_));
  // With nothing active the focus sits on the manager's own window: no active window.
  EXPECT_TRUE(waitUntil([] { return backend_->activeWindow() == 0; }));

  backend_->activate(xterm_);
  EXPECT_TRUE(waitUntil([] { return backend_->activeWindow() == xterm_; }));
  EXPECT_TRUE(waitUntil([] { return !backend_->isIconic(xterm_); }));
  EXPECT_TRUE(waitUntil([] { return backend_->isShown(xterm_); }));
}

TEST_F(X11BackendTest, IconIsUnframedTakesNoFocusAndShowsItsPixels) {
  activateXterm();
  NativeWindow icon = showIcon(100, 120, 0x00336699);
  EXPECT_EQ(backend_->activeWindow(), xterm_) << "mapping the icon must not activate it";

  // No frame: the window's own pixels start where it was put.
  std::string geometry = run("xwininfo -id " + hex(icon) + " | grep -E 'Absolute upper-left'");
  EXPECT_NE(geometry.find("X:  100"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Y:  120"), std::string::npos) << geometry;
  std::string extents = xprop(icon, "_NET_FRAME_EXTENTS");
  if (extents.find("=") != std::string::npos) {
    EXPECT_NE(extents.find("= 0, 0, 0, 0"), std::string::npos) << extents;
  }
  EXPECT_EQ(screenPixel(110, 130), "srgb(51,102,153)");

  // A click and a double click: non-client messages at screen positions, and still no
  // focus for the icon.
  run("xdotool mousemove 110 130 click 1");
  pump(600);
  run("xdotool mousemove 111 131 click --repeat 2 --delay 80 1");
  EXPECT_TRUE(waitUntil([] { return posted_.size() >= 6; }));
  EXPECT_EQ(postedMessages(), (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDOWN,
                                                 WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}));
  for (const Posted& p : posted_) {
    EXPECT_EQ(p.window, icon);
    EXPECT_EQ(p.wParam, HTCAPTION);
  }
  if (!posted_.empty()) {
    EXPECT_EQ(posted_[0].lParam, packPoint(110, 130));
  }
  pump(100);
  EXPECT_EQ(backend_->activeWindow(), xterm_) << "clicking the icon must not activate it";

  // Hidden and shown again, the pixels are lost by the server and presented anew.
  backend_->setVisible(icon, false);
  EXPECT_TRUE(waitUntil([&] { return !backend_->isShown(icon); }));
  backend_->setVisible(icon, true);
  EXPECT_TRUE(waitUntil([&] { return backend_->isShown(icon); }));
  // Shown means asked for: the map, its Expose and the repaint follow while the loop runs.
  EXPECT_TRUE(waitUntil([&] { return screenPixel(110, 130) == "srgb(51,102,153)"; }))
      << "the icon's pixels were not presented again after it was shown: " << screenPixel(110, 130)
      << "\n" << run("xwininfo -id " + hex(icon) + " | grep -E 'Absolute|Map State|Width|Height'")
      << xprop(icon, "WM_STATE");
  backend_->destroyWindow(icon);
}

// The manager moves the framed icon itself (a keyboard move, a pager, wmctrl): the place
// comes from its notice on the root, and the icon is shown there again after a hide.
TEST_F(X11BackendTest, AnIconMovedByTheManagerIsShownAgainWhereItWasMoved) {
  NativeWindow icon = showIcon(100, 120, 0x00336699);
  run("wmctrl -i -r " + hex(icon) + " -e 0,300,200,-1,-1");
  EXPECT_TRUE(waitUntil([&] {
    POINT place = backend_->ownWindowPosition(icon);
    return place.x == 300 && place.y == 200;
  })) << "the manager's move was not learned; the icon is at "
      << backend_->ownWindowPosition(icon).x << "," << backend_->ownWindowPosition(icon).y;
  backend_->setVisible(icon, false);
  EXPECT_TRUE(waitUntil([&] { return !backend_->isShown(icon); }));
  backend_->setVisible(icon, true);
  EXPECT_TRUE(waitUntil([&] { return screenPixel(310, 210) == "srgb(51,102,153)"; }))
      << "the icon was not shown again where the manager had moved it: "
      << run("xwininfo -id " + hex(icon) + " | grep -E 'Absolute|Map State'");
  backend_->destroyWindow(icon);
}

TEST_F(X11BackendTest, TopmostIsKeptAcrossHideAndShow) {
  NativeWindow icon = showIcon(300, 300, 0x00FF0000);
  backend_->setTopmost(icon, true);
  EXPECT_TRUE(waitUntil([&] { return xprop(icon, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos; }));
  backend_->setVisible(icon, false);
  pump(100);
  backend_->setVisible(icon, true);
  EXPECT_TRUE(waitUntil([&] { return xprop(icon, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos; }));
  backend_->setTopmost(icon, false);
  EXPECT_TRUE(waitUntil([&] { return xprop(icon, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") == std::string::npos; }));
  backend_->destroyWindow(icon);
}

TEST_F(X11BackendTest, DialogTakesFocusAndTheCloseButtonSendsACloseRequest) {
  NativeWindow dialog = backend_->createWindow(WindowKind::Dialog, 200, 100);
  backend_->setTitle(dialog, "Set alarm");
  backend_->moveWindow(dialog, 400, 200);
  backend_->setVisible(dialog, true);
  ASSERT_TRUE(waitUntil([&] { return backend_->isShown(dialog); }));
  backend_->activate(dialog);
  EXPECT_TRUE(waitUntil([&] { return backend_->activeWindow() == dialog; }));
  EXPECT_EQ(backend_->title(dialog), "Set alarm");

  run("wmctrl -i -c " + hex(dialog));
  EXPECT_TRUE(waitUntil([] { return !posted_.empty(); }));
  ASSERT_FALSE(posted_.empty());
  EXPECT_EQ(posted_.back().window, dialog);
  EXPECT_EQ(posted_.back().message, WM_CLOSE);
  EXPECT_TRUE(backend_->isShown(dialog)) << "closing is the program's decision";
  backend_->destroyWindow(dialog);
}

// Xlib reads what has arrived whenever it flushes; an event it took in that way just
// before the loop sleeps must still be handled, not left until some other event comes.
TEST_F(X11BackendTest, AnEventThatArrivesAsTheLoopGoesToSleepIsNotLeftWaiting) {
  NativeWindow dialog = backend_->createWindow(WindowKind::Dialog, 200, 100);
  backend_->setVisible(dialog, true);
  ASSERT_TRUE(waitUntil([&] { return backend_->isShown(dialog); }));
  pump(200);  // everything taken in, nothing asked since
  posted_.clear();
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = dialog;
  close.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(other, dialog, False, NoEventMask, &close);
  XSync(other, False);
  XCloseDisplay(other);
  usleep(100'000);  // on our connection's socket by now, not yet read
  // One turn of the loop with a far deadline: the close is handled in it.
  backend_->waitForInput(backend_->nowMs() + 5000);
  ASSERT_EQ(postedMessages(), std::vector<UINT>{WM_CLOSE});
  EXPECT_EQ(posted_.back().window, dialog);
  backend_->destroyWindow(dialog);
}

TEST_F(X11BackendTest, VanishedAndStrangeWindowsReadAsNothing) {
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("xterm"), const_cast<char*>("-T"),
                  const_cast<char*>("short-lived"), const_cast<char*>("-e"),
                  const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "xterm", nullptr, nullptr, argv, environ), 0);
  NativeWindow gone = waitForWindowNamed("^short-lived$");
  ASSERT_NE(gone, 0u) << "the xterm's window did not appear within 10 s";
  EXPECT_EQ(backend_->title(gone), "short-lived");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(waitUntil([&] { return !backend_->exists(gone); }));
  EXPECT_TRUE(waitUntil([&] { return std::count(gone_.begin(), gone_.end(), gone) == 1; }))
      << "a watched window that is destroyed is reported gone once";

  for (NativeWindow window : {gone, NativeWindow{0}, NativeWindow{0x1FFFFFFF}, ~NativeWindow{0}}) {
    SCOPED_TRACE(hex(window));
    EXPECT_EQ(backend_->title(window), "");
    EXPECT_FALSE(backend_->exists(window));
    EXPECT_FALSE(backend_->isShown(window));
    EXPECT_FALSE(backend_->isIconic(window));
    backend_->setTitle(window, "x");
    backend_->activate(window);
  }
  EXPECT_TRUE(backend_->exists(xterm_)) << "the connection survived the errors";

  // Bytes that are not UTF-8 in another program's title read as replacement characters.
  run("xprop -id " + hex(xterm_) + " -f _NET_WM_NAME 8u -set _NET_WM_NAME notes");
  run("printf 'a\\377b' | xargs -0 xprop -id " + hex(xterm_) + " -f WM_NAME 8s -set WM_NAME");
  run("xprop -id " + hex(xterm_) + " -remove _NET_WM_NAME");
  pump(50);  // the changes reach us as events
  EXPECT_EQ(backend_->title(xterm_), "a\xC3\xBF" "b") << "STRING is Latin-1";
  backend_->setTitle(xterm_, "notes.txt");
}

// The on-screen rectangle of a window and whether the manager was bypassed, by xwininfo.
struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool overrideRedirect = false;
  bool viewable = false;
};

Geometry geometryOf(NativeWindow window) {
  Geometry g;
  std::string info = run("xwininfo -id " + hex(window) + " 2>/dev/null");
  auto number = [&info](const std::string& label) {
    std::size_t at = info.find(label);
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + label.size());
  };
  g.x = number("Absolute upper-left X:");
  g.y = number("Absolute upper-left Y:");
  g.width = number("Width:");
  g.height = number("Height:");
  g.overrideRedirect = info.find("Override Redirect State: yes") != std::string::npos;
  g.viewable = info.find("Map State: IsViewable") != std::string::npos;
  return g;
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

TEST_F(X11BackendTest, APopupBypassesTheManagerAndSeesEveryPressWhileShown) {
  activateXterm();
  NativeWindow icon = showIcon(100, 500, 0x00336699);
  NativeWindow popup = backend_->createWindow(WindowKind::Popup, 120, 80);
  Surface face;
  face.resize(120, 80, 0x00C0C0C0);
  backend_->moveWindow(popup, 500, 300);
  backend_->setVisible(popup, true);
  backend_->present(popup, face);
  // Holding the grabs, it is where input goes.
  ASSERT_TRUE(waitUntil([&] { return backend_->activeWindow() == popup; }));
  Geometry g = geometryOf(popup);
  EXPECT_TRUE(g.overrideRedirect);
  EXPECT_EQ(g.x, 500);
  EXPECT_EQ(g.y, 300);
  EXPECT_EQ(screenPixel(510, 310), "srgb(192,192,192)");

  // Inside: a click in client coordinates; keys reach it though it never had the focus.
  run("xdotool mousemove 530 320 click 1 key Escape");
  ASSERT_TRUE(waitUntil([] { return postedMessages().size() >= 3; }));
  // Escape is a key, not text: down and up, no character.
  EXPECT_EQ(postedMessages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP}));
  for (const Posted& p : posted_) EXPECT_EQ(p.window, popup);
  if (posted_.size() >= 2) {
    EXPECT_EQ(posted_[1].lParam, packPoint(30, 20));
  }

  // Outside, on another program's window and on our own icon: each press dismisses it and
  // no part of those clicks reaches the window under the pointer.
  for (const std::string& where : {at(50, 50), at(110, 510)}) {
    SCOPED_TRACE(where);
    posted_.clear();
    run("xdotool mousemove " + where + " click 1");
    ASSERT_TRUE(waitUntil([] { return !postedMessages().empty(); }));
    pump(100);
    EXPECT_EQ(postedMessages(), (std::vector<UINT>{kPopupDismissMessage}));
    EXPECT_EQ(posted_.back().window, popup);
  }

  // Hidden, it lets go: the icon's clicks are its own again and the activation is back.
  backend_->setVisible(popup, false);
  EXPECT_TRUE(waitUntil([&] { return backend_->activeWindow() == xterm_; }));
  posted_.clear();
  run("xdotool mousemove 110 510 click 1");
  ASSERT_TRUE(waitUntil([] { return postedMessages().size() >= 2; }));
  EXPECT_EQ(postedMessages(), (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}));
  backend_->destroyWindow(popup);
  backend_->destroyWindow(icon);
}

TEST_F(X11BackendTest, TheIconIsDraggedByTheLeftButtonAndADragIsNoClick) {
  NativeWindow icon = showIcon(100, 400, 0x0000FF00);
  // A right click is a non-client click too.
  run("xdotool mousemove 110 410 click 3");
  ASSERT_TRUE(waitUntil([] { return postedMessages().size() >= 2; }));
  EXPECT_EQ(postedMessages(), (std::vector<UINT>{WM_NCRBUTTONDOWN, WM_NCRBUTTONUP}));
  if (posted_.size() >= 2) {
    EXPECT_EQ(posted_.back().lParam, packPoint(110, 410));
  }

  posted_.clear();
  run("xdotool mousedown 1 mousemove 112 412 mousemove 200 450 mousemove 260 500 mouseup 1");
  ASSERT_TRUE(waitUntil([] { return !moved_.empty(); }));
  EXPECT_EQ(moved_, (std::vector<Moved>{{icon, 250, 490}}));
  EXPECT_TRUE(waitUntil([&] { return geometryOf(icon).x == 250 && geometryOf(icon).y == 490; }));
  pump(100);
  EXPECT_EQ(postedMessages(), (std::vector<UINT>{WM_NCLBUTTONDOWN}));

  // Within the threshold the press stays a click, and the icon stays where it is.
  posted_.clear();
  moved_.clear();
  run("xdotool mousemove 260 500 mousedown 1 mousemove 263 503 mouseup 1");
  ASSERT_TRUE(waitUntil([] { return postedMessages().size() >= 2; }));
  EXPECT_EQ(postedMessages(), (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}));
  EXPECT_TRUE(moved_.empty());
  EXPECT_EQ(geometryOf(icon).x, 250);
  backend_->destroyWindow(icon);
}

// The program itself: its icon's system menu is reached with a right click, and its
// items act; Close ends the program.
TEST_F(X11BackendTest, TheProgramsIconOpensItsSystemMenuOnARightClick) {
  std::string home = testing::TempDir() + "program-home";
  mkdir(home.c_str(), 0700);
  std::string error;
  pid_t pid = x11test::startProgramIn(home, &error);
  ASSERT_GT(pid, 0) << error;

  auto programWindows = [] {
    std::vector<NativeWindow> windows;
    std::string list = run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null");
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find('\n', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) windows.push_back(std::stoul(list.substr(start, end - start)));
      start = end + 1;
    }
    return windows;
  };
  NativeWindow icon = 0;
  ASSERT_TRUE(waitUntil([&] {
    auto windows = programWindows();
    icon = windows.size() == 1 ? windows[0] : 0;
    return icon != 0;
  }));
  auto findPopup = [&] {
    for (NativeWindow w : programWindows())
      if (w != icon && geometryOf(w).overrideRedirect) return w;
    return NativeWindow{0};
  };
  auto openMenu = [&] {
    Geometry i = geometryOf(icon);
    run("xdotool mousemove " + at(i.x + 24, i.y + 20) + " click 3");
    NativeWindow popup = 0;
    EXPECT_TRUE(waitUntil([&] { return (popup = findPopup()) != 0 && geometryOf(popup).viewable; }));
    pump(200);  // painted
    return popup;
  };
  auto above = [&] { return xprop(icon, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos; };
  ASSERT_FALSE(above());

  // Rows are 20 pixels high inside a 3-pixel frame; "Always on Top" is the third.
  NativeWindow popup = openMenu();
  ASSERT_NE(popup, 0u);
  Geometry p = geometryOf(popup);
  EXPECT_GT(p.width, 100);
  EXPECT_EQ(screenPixel(p.x + 2, p.y + 2), "srgb(192,192,192)");
  EXPECT_EQ(screenPixel(p.x + p.width - 1, p.y + p.height - 1), "srgb(0,0,0)");
  run("xdotool mousemove " + at(p.x + 40, p.y + 3 + 2 * 20 + 10) + " click 1");
  EXPECT_TRUE(waitUntil(above));
  EXPECT_TRUE(waitUntil([&] { return findPopup() == 0; }));

  // Escape and a press elsewhere close it with nothing chosen.
  for (const char* how : {"key Escape", "mousemove 600 100 click 1"}) {
    SCOPED_TRACE(how);
    ASSERT_NE(openMenu(), 0u);
    run(std::string("xdotool ") + how);
    EXPECT_TRUE(waitUntil([&] { return findPopup() == 0; }));
    pump(300);
    EXPECT_TRUE(above());
    EXPECT_EQ(programWindows(), std::vector<NativeWindow>{icon}) << "no dialog opened";
  }

  // Close is the last row: the program ends.
  popup = openMenu();
  ASSERT_NE(popup, 0u);
  p = geometryOf(popup);
  run("xdotool mousemove " + at(p.x + 40, p.y + p.height - 3 - 10) + " click 1");
  int status = -1;
  EXPECT_TRUE(waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Counts the display's bells as another client sees them, with the server's time of each.
class BellCounter {
 public:
  BellCounter() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr || !XkbQueryExtension(display_, nullptr, &event_, nullptr, nullptr, nullptr)) return;
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display_, False);
  }
  ~BellCounter() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool ready() const { return display_ != nullptr && event_ != 0; }
  // The times of the bells seen so far.
  const std::vector<Time>& bells() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      auto* any = reinterpret_cast<XkbAnyEvent*>(&event);
      if (event.type == event_ && any->xkb_type == XkbBellNotify) times_.push_back(any->time);
    }
    return times_;
  }

 private:
  Display* display_;
  int event_ = 0;
  std::vector<Time> times_;
};

TEST_F(X11BackendTest, ChimesWithoutASoundDeviceRingSeparateBells) {
  // HOME is the test's own directory and the machine has no sound card: no device opens.
  BellCounter counter;
  ASSERT_TRUE(counter.ready());
  PcmSound chime;
  chime.rate = 22050;
  chime.channels = 1;
  chime.samples.assign(22050, 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(backend_->playSound("BANG", chime));
  ASSERT_TRUE(waitUntil([&] { return counter.bells().size() >= 3; }));
  const std::vector<Time>& times = counter.bells();
  ASSERT_EQ(times.size(), 3u);
  // Each bell lasts as long as the default sound, so a listener hears three.
  for (int i = 1; i < 3; ++i) {
    EXPECT_GE(times[i] - times[i - 1], static_cast<Time>(defaultSound().lengthMs() - 20)) << i;
  }
}

// Decorates a window, has its client retitle it (through `retitle`), and checks that the
// new title is followed, decorated and given back with exactly the properties it has.
void followsTheClientsOwnRetitle(X11Backend* backend, NativeWindow window,
                                 const std::function<void(const char*)>& retitle,
                                 const std::function<void(std::int64_t)>& pump) {
  std::string own = backend->title(window);
  bool hadNet = xprop(window, "_NET_WM_NAME").find("not found") == std::string::npos;
  backend->setTitle(window, "10:00 - " + own);
  EXPECT_EQ(xprop(window, "_NET_WM_NAME").find("not found") == std::string::npos, hadNet)
      << "a _NET_WM_NAME only where the client has one";
  retitle("make: done");
  for (int i = 0; i < 100 && backend->title(window) != "make: done"; ++i) pump(20);
  EXPECT_EQ(backend->title(window), "make: done");
  backend->setTitle(window, "10:01 - make: done");
  EXPECT_EQ(backend->title(window), "10:01 - make: done");
  backend->setTitle(window, "make: done");
  EXPECT_EQ(xprop(window, "WM_NAME"), "WM_NAME(STRING) = \"make: done\"");
  EXPECT_EQ(xprop(window, "_NET_WM_NAME"),
            hadNet ? "_NET_WM_NAME(UTF8_STRING) = \"make: done\"" : "_NET_WM_NAME:  not found.");
  EXPECT_EQ(record(window), "");

  // Retitled by the client and given back before the program saw it: the old title
  // handed back does not overwrite the new one.
  backend->setTitle(window, "10:02 - make: done");
  retitle("make: more");
  for (int i = 0; i < 100 && backend->title(window) != "make: more"; ++i) pump(20);
  backend->setTitle(window, "make: done");
  EXPECT_EQ(xprop(window, "WM_NAME"), "WM_NAME(STRING) = \"make: more\"");
  EXPECT_EQ(xprop(window, "_NET_WM_NAME"),
            hadNet ? "_NET_WM_NAME(UTF8_STRING) = \"make: more\"" : "_NET_WM_NAME:  not found.");
  EXPECT_EQ(record(window), "");
}

TEST_F(X11BackendTest, AClientsOwnRetitleIsFollowedWhicheverPropertyItUses) {
  {
    SCOPED_TRACE("WM_NAME only");
    followsTheClientsOwnRetitle(
        backend_, xterm_,
        [](const char* title) {
          run("xprop -id " + hex(xterm_) + " -f WM_NAME 8s -set WM_NAME '" + title + "'");
        },
        pump);
    backend_->setTitle(xterm_, "notes.txt");
  }
  // An xterm that retitles itself (its escape sequence sets both properties).
  SCOPED_TRACE("both, by the client itself");
  std::string fifo = testing::TempDir() + "retitle-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string script = "printf '\\033]2;make\\007'; while read -r t; do printf '\\033]2;%s\\007' \"$t\"; done < " + fifo + "; sleep 600";
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("xterm"), const_cast<char*>("-e"), const_cast<char*>("sh"),
                  const_cast<char*>("-c"), script.data(), nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "xterm", nullptr, nullptr, argv, environ), 0);
  FILE* retitle = fopen(fifo.c_str(), "w");  // opens once the shell reads
  ASSERT_NE(retitle, nullptr);
  NativeWindow window = waitForWindowNamed("^make$");
  ASSERT_NE(window, 0u) << "the xterm's window did not appear within 10 s";
  followsTheClientsOwnRetitle(
      backend_, window,
      [retitle](const char* title) {
        std::fprintf(retitle, "%s\n", title);
        std::fflush(retitle);
      },
      pump);
  fclose(retitle);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  unlink(fifo.c_str());
}

TEST_F(X11BackendTest, NoActiveWindowWhenTheManagerNamesNoneOrItsOwn) {
  activateXterm();
  std::string check = run("xprop -root _NET_SUPPORTING_WM_CHECK | sed 's/.*# //'");
  struct Case {
    const char* name;
    std::string command;
  };
  const Case cases[] = {
      {"the check window", "xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW " + check},
      {"no window", "xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW 0"},
      {"no property", "xprop -root -remove _NET_ACTIVE_WINDOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.command);
    EXPECT_TRUE(waitUntil([] { return backend_->activeWindow() == 0; }));
    // The manager still has the xterm focused; its property says so again.
    run("xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW " + hex(xterm_));
    EXPECT_TRUE(waitUntil([] { return backend_->activeWindow() == xterm_; }));
  }
}

TEST_F(X11BackendTest, AnIdleTickAsksTheServerNothing) {
  activateXterm();
  NativeWindow icon = showIcon(600, 600, 0x00224466);
  Surface face;
  face.resize(48, 52, 0x00224466);
  backend_->setTitle(xterm_, "10:00 - notes.txt");
  backend_->setTitle(icon, "10:00");
  pump(100);
  // What a tick asks and writes when nothing changed: no request goes out at all.
  unsigned long before = NextRequest(backend_->display());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(backend_->activeWindow(), xterm_);
    EXPECT_FALSE(backend_->isIconic(xterm_));
    EXPECT_EQ(backend_->title(xterm_), "10:00 - notes.txt");
    backend_->setTitle(xterm_, "10:00 - notes.txt");
    backend_->setTitle(icon, "10:00");
    backend_->present(icon, face);
  }
  EXPECT_EQ(NextRequest(backend_->display()), before);

  // A change by another client is seen from its event.
  run("xdotool set_window --name 'vi notes.txt' " + std::to_string(xterm_));
  EXPECT_TRUE(waitUntil([] { return backend_->title(xterm_) == "vi notes.txt"; }));
  backend_->setTitle(xterm_, "notes.txt");
  backend_->destroyWindow(icon);
}

// The window shows its surface exactly after any run of writes and showings, although a
// showing compares only the rows written since the one before: unless the window last
// showed another surface, whose showing says nothing about this one's rows.
TEST_F(X11BackendTest, TheWindowShowsEveryWriteOnlyItsChangedRowsAreCompared) {
  NativeWindow icon = showIcon(960, 700, 0x00101010);
  Display* display = backend_->display();
  auto serverPixels = [&] {
    XSync(display, False);
    std::vector<std::uint32_t> out;
    XImage* image = XGetImage(display, static_cast<Window>(icon), 0, 0, 48, 52, AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    for (int y = 0; y < 52; ++y)
      for (int x = 0; x < 48; ++x) out.push_back(XGetPixel(image, x, y) & 0x00FFFFFF);
    XDestroyImage(image);
    return out;
  };
  Surface face;
  face.resize(48, 52, 0x00101010);
  auto show = [&](Surface& surface) {
    backend_->present(icon, surface);
    surface.shown();
  };
  show(face);
  ASSERT_EQ(serverPixels(), face.pixels) << "the whole first showing";

  face.fillDevice(RECT{4, 4, 32, 17}, 0x00FFFF00);
  show(face);
  EXPECT_EQ(serverPixels(), face.pixels) << "one box";
  face.fillDevice(RECT{4, 19, 32, 32}, 0x0000FF00);
  face.setPixel(47, 51, 0x00ABCDEF);
  show(face);
  EXPECT_EQ(serverPixels(), face.pixels) << "a box and the last pixel";
  show(face);
  EXPECT_EQ(serverPixels(), face.pixels) << "nothing written";

  Surface other;
  other.resize(48, 52, 0x00777777);
  show(other);
  face.setPixel(10, 10, 0x00FF00FF);
  show(face);
  EXPECT_EQ(serverPixels(), face.pixels) << "after another surface was shown";
  backend_->destroyWindow(icon);
}

TEST_F(X11BackendTest, MoveFromTheMenuFollowsThePointerAndTheKeysUntilDropped) {
  NativeWindow icon = showIcon(100, 300, 0x00FF00FF);
  // Dropped by a click: the pointer holds the icon by its middle.
  backend_->startIconMove(icon);
  pump(100);
  run("xdotool mousemove 400 420");
  EXPECT_TRUE(waitUntil([&] { return geometryOf(icon).x == 376 && geometryOf(icon).y == 394; }));
  run("xdotool key Right key Down key Down");
  pump(200);
  run("xdotool click 1");
  ASSERT_TRUE(waitUntil([] { return !moved_.empty(); }));
  EXPECT_EQ(moved_, (std::vector<Moved>{{icon, 376 + kMoveKeyStep, 394 + 2 * kMoveKeyStep}}));
  pump(100);
  EXPECT_EQ(postedMessages(), std::vector<UINT>{}) << "the drop is no click";

  // Enter drops it too; Escape puts it back where it was.
  moved_.clear();
  backend_->startIconMove(icon);
  run("xdotool mousemove 500 200 key Return");
  ASSERT_TRUE(waitUntil([] { return !moved_.empty(); }));
  EXPECT_EQ(moved_.back(), (Moved{icon, 476, 174}));
  moved_.clear();
  backend_->startIconMove(icon);
  run("xdotool mousemove 700 600");
  EXPECT_TRUE(waitUntil([&] { return geometryOf(icon).x == 676; }));
  run("xdotool key Escape");
  EXPECT_TRUE(waitUntil([&] { return geometryOf(icon).x == 476 && geometryOf(icon).y == 174; }));
  pump(100);
  EXPECT_TRUE(moved_.empty());
  // The grabs are gone: the icon's clicks are its own again.
  posted_.clear();
  run("xdotool mousemove 490 190 click 1");
  EXPECT_TRUE(waitUntil([] { return postedMessages().size() >= 2; }));
  backend_->destroyWindow(icon);
}

std::vector<std::int64_t> gTimerTicks;  // local time at each timer message

LRESULT countTicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER) return DefWindowProc(window, message, wParam, lParam);
  gTimerTicks.push_back(backend().nowMs());
  if (gTimerTicks.size() == 4) {
    KillTimer(window, 1);
    PostQuitMessage(0);
  }
  return 0;
}

// The platform's timer on this desktop, through the real message loop: each message
// comes a few tens of milliseconds after a whole second, whatever the moment SetTimer
// ran, and each reads the next second.
TEST_F(X11BackendTest, TimerMessagesComeJustAfterEveryWholeSecond) {
  std::string error;
  auto owned = X11Backend::open(&error, {});
  ASSERT_NE(owned, nullptr) << error;
  installBackend(std::move(owned));
  WNDCLASS wc{};
  wc.lpfnWndProc = countTicks;
  wc.lpszClassName = "Ticks";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND window = CreateWindow("Ticks", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 1, nullptr);
  for (std::int64_t phase : {960, 996}) {
    SCOPED_TRACE("set at " + std::to_string(phase) + " ms into a second");
    while (backend().nowMs() % 1000 < phase || backend().nowMs() % 1000 > phase + 2) usleep(300);
    gTimerTicks.clear();
    ASSERT_EQ(SetTimer(window, 1, 1000, nullptr), 1u);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    ASSERT_EQ(gTimerTicks.size(), 4u);
    for (std::size_t i = 0; i < gTimerTicks.size(); ++i) {
      std::int64_t into = gTimerTicks[i] % 1000;
      EXPECT_GE(into, kSecondLagMs) << i;
      EXPECT_LT(into, 100) << i;
      if (i > 0) {
        EXPECT_EQ(gTimerTicks[i] / 1000, gTimerTicks[i - 1] / 1000 + 1) << i;
      }
    }
  }
  DestroyWindow(window);
}

TEST_F(X11BackendTest, ANewTimeZoneTakesEffectWithinASecond) {
  const char* old = std::getenv("TZ");
  std::string saved = old != nullptr ? old : "";
  setenv("TZ", "UTC0", 1);
  usleep(600'000);
  std::int64_t utc = backend_->nowMs();
  setenv("TZ", "EAST-3", 1);  // three hours east of UTC
  usleep(600'000);
  std::int64_t east = backend_->nowMs();
  EXPECT_NEAR(static_cast<double>(east - utc), 3 * 3600e3 + 600, 150);
  if (old != nullptr) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(TitleSanitizing, KeepsValidTextAndReplacesTheRest) {
  struct Case {
    std::string in;
    std::size_t limit;
    std::string out;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"notes.txt", 100, "notes.txt"},
      {"Caf\xC3\xA9 \xE2\x98\x95", 100, "Caf\xC3\xA9 \xE2\x98\x95"},
      {std::string("ab\0cd", 5), 100, "ab"},
      {"a\xFF" "b", 100, "a" + replacement + "b"},
      {"\xC3", 100, replacement},                  // cut sequence
      {"\xC0\xAF", 100, replacement + replacement},  // overlong
      {"\xED\xA0\x80", 100, replacement + replacement + replacement},  // surrogate
      {"Caf\xC3\xA9", 4, "Caf"},                   // never half a character
      {"\xF0\x9F\x98\x80!", 5, "\xF0\x9F\x98\x80!"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitizeTitle(c.in, c.limit), c.out) << c.in;
}

TEST_F(X11BackendTest, BellRingsOnTheDisplay) {
  Display* observer = XOpenDisplay(nullptr);
  ASSERT_NE(observer, nullptr);
  int xkbEvent = 0;
  ASSERT_TRUE(XkbQueryExtension(observer, nullptr, &xkbEvent, nullptr, nullptr, nullptr));
  XkbSelectEvents(observer, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(observer, False);
  for (int i = 0; i < 3; ++i) backend_->bell();
  XSync(backend_->display(), False);
  int bells = 0;
  for (int i = 0; i < 50 && bells < 3; ++i) {
    pump(20);
    while (XPending(observer) > 0) {
      XEvent event;
      XNextEvent(observer, &event);
      if (event.type == xkbEvent &&
          reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify)
        ++bells;
    }
  }
  EXPECT_EQ(bells, 3);
  XCloseDisplay(observer);
}

TEST_F(X11BackendTest, WakesAfterTheWholeSecondItWaitsFor) {
  EXPECT_EQ(wakeupForDeadline(5000), 5000 + kSecondLagMs);
  EXPECT_EQ(wakeupForDeadline(5250), 5250);
  std::int64_t deadline = (backend_->nowMs() / 1000 + 1) * 1000;
  while (backend_->nowMs() < deadline) backend_->waitForInput(deadline);
  EXPECT_GE(backend_->nowMs(), deadline + kSecondLagMs);
  // A deadline already past returns at once rather than sleeping.
  backend_->waitForInput(backend_->nowMs() - 1000);
}

// The wait's timer repeats each second and is set again only for another time: every
// sequence of deadlines, with input waking the wait in between, must still end each wait
// just after its deadline and never leave it sleeping.
TEST_F(X11BackendTest, EveryDeadlineEndsTheWaitWhateverCameBefore) {
  auto lateness = [](std::int64_t deadline) {
    while (backend_->nowMs() < deadline) backend_->waitForInput(deadline);
    return backend_->nowMs() - deadline;
  };
  std::int64_t second = (backend_->nowMs() / 1000 + 1) * 1000;
  EXPECT_LT(lateness(second), 200);
  // Another client's change wakes the wait before the next second; the second still comes.
  run("(sleep 0.3; xprop -root -f _HORLOGIX_TEST_INPUT 8s -set _HORLOGIX_TEST_INPUT woken) &");
  EXPECT_LT(lateness(second + 1000), 200);
  EXPECT_LT(lateness(second + 1250), 200);  // off the grid
  EXPECT_LT(lateness(second + 2000), 200);  // and back on it
  // A wait without a deadline, ended by input, then the grid again.
  run("(sleep 0.2; xprop -root -f _HORLOGIX_TEST_INPUT 8s -set _HORLOGIX_TEST_INPUT again) &");
  auto came = [] { return run("xprop -root _HORLOGIX_TEST_INPUT").find("again") != std::string::npos; };
  std::int64_t before = backend_->nowMs();
  while (!came() && backend_->nowMs() - before < 3000) backend_->waitForInput(kNoDeadline);
  EXPECT_TRUE(came());
  second = (backend_->nowMs() / 1000 + 1) * 1000;
  EXPECT_LT(lateness(second), 200);
  EXPECT_LT(lateness(second + 1000), 200);
  run("xprop -root -remove _HORLOGIX_TEST_INPUT");
}

// Another program's window's property changes never end a wait, ours or its own: the
// manager answers each title we write with one of its own (openbox's visible name), which
// would wake the loop right after every write. They are taken in when the window is next
// asked about, as the tick does.
TEST_F(X11BackendTest, OtherWindowsPropertyChangesAreTakenInWhenAskedAboutNotWhenTheyCome) {
  activateXterm();
  auto wakeupsUntil = [](std::int64_t deadline) {
    int wakeups = 0;
    while (backend_->nowMs() < deadline) {
      backend_->waitForInput(deadline);
      ++wakeups;
    }
    return wakeups;
  };
  const std::string id = hex(xterm_);
  backend_->setTitle(xterm_, "10:00 - notes.txt");
  pump(300);  // the activation's own events are all in
  backend_->setTitle(xterm_, "10:01 - notes.txt");
  run("xprop -id " + id + " -f _NET_WM_VISIBLE_NAME 8u -set _NET_WM_VISIBLE_NAME '10:01 - notes.txt'");
  EXPECT_EQ(wakeupsUntil(backend_->nowMs() + 400), 1) << "woken before its deadline";
  EXPECT_EQ(backend_->title(xterm_), "10:01 - notes.txt");

  // The window's own retitle between two looks is the title at the next, unwoken.
  run("xdotool set_window --name 'vi notes.txt' " + std::to_string(xterm_));
  usleep(50'000);  // longer than the cache trusts what it took in last
  EXPECT_EQ(backend_->title(xterm_), "vi notes.txt");
  EXPECT_EQ(wakeupsUntil(backend_->nowMs() + 400), 1) << "woken before its deadline";

  // A retitle right after a look, and then something else that wakes the loop at once
  // (an end signal, a click): the next look sees it, however soon after the last.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(backend_->title(xterm_), "vi notes.txt");
  XStoreName(other, static_cast<Window>(xterm_), "vim notes.txt");
  XChangeProperty(other, DefaultRootWindow(other), XInternAtom(other, "_HORLOGIX_TEST_INPUT", False),
                  XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("x"), 1);
  XSync(other, False);
  backend_->waitForInput(backend_->nowMs() + 1000);
  EXPECT_EQ(backend_->title(xterm_), "vim notes.txt");
  XDeleteProperty(other, DefaultRootWindow(other), XInternAtom(other, "_HORLOGIX_TEST_INPUT", False));
  XCloseDisplay(other);

  run("xprop -id " + id + " -remove _NET_WM_VISIBLE_NAME");
  run("xdotool set_window --name notes.txt " + std::to_string(xterm_));
  EXPECT_TRUE(waitUntil([] { return backend_->title(xterm_) == "notes.txt"; }));
  backend_->setTitle(xterm_, "notes.txt");
  EXPECT_EQ(record(xterm_), "");
}

// Our windows' WM_NAME is what Xlib's own conversion makes of the title, whether the
// text takes the short road (Latin-1) or Xlib's converters.
TEST_F(X11BackendTest, OwnWindowsOldStyleNameIsXlibsConversion) {
  NativeWindow window = backend_->createWindow(WindowKind::Icon, 8, 8);
  for (const char* title : {"10:00", "caf\xc3\xa9 \xc3\xa9 \xc2\xa0\xc3\xbf", "a\tb", "",
                            "\xe2\x82\xac 5", "\xe6\x97\xa5\xe6\x9c\xac", "x\xc2\x85y", "x\x7fy\x01"}) {
    SCOPED_TRACE(title);
    backend_->setTitle(window, title);
    XTextProperty written{};
    ASSERT_NE(XGetTextProperty(backend_->display(), static_cast<Window>(window), &written, XA_WM_NAME), 0);
    char* list[] = {const_cast<char*>(title)};
    XTextProperty expected{};
    int unconverted = Xutf8TextListToTextProperty(backend_->display(), list, 1, XStdICCTextStyle, &expected);
    if (unconverted == Success) {
      EXPECT_EQ(written.encoding, expected.encoding);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(written.value), written.nitems),
                std::string(reinterpret_cast<char*>(expected.value), expected.nitems));
    }
    if (written.value != nullptr) XFree(written.value);
    if (expected.value != nullptr) XFree(expected.value);
  }
  backend_->destroyWindow(window);
}

TEST_F(X11BackendTest, LocalTimeFollowsTheZone) {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  std::int64_t expected = (static_cast<std::int64_t>(now) + local.tm_gmtoff) * 1000;
  EXPECT_NEAR(static_cast<double>(backend_->nowMs()), static_cast<double>(expected), 2000.0);
}

// Titles beyond one read and one request: the program hands the title back cut at its
// read limit, and the window gets the whole of it back, in as many requests as it takes;
// a title too long to be read whole is never replaced. The window is another client's,
// never mapped, so that no window manager spends seconds drawing 16 MB titles; last in
// the file, so that the 16 MB going through the server delays no other test.
TEST_F(X11BackendTest, AnyLongTitleComesBackWholeAndAnOverlongOneIsLeftAlone) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XSync(display, False);
  auto put = [&](const std::string& bytes) {
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t done = 0; done < bytes.size(); done += kPiece) {
      XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8,
                      done == 0 ? PropModeReplace : PropModeAppend,
                      reinterpret_cast<const unsigned char*>(bytes.data() + done),
                      static_cast<int>(std::min(kPiece, bytes.size() - done)));
    }
    XSync(display, False);
  };
  auto get = [&]() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display, window, XA_WM_NAME, 0, (kMaxWholeProperty + 8) / 4, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
      if (type == XA_STRING && format == 8) out.assign(reinterpret_cast<char*>(data), items);
      XFree(data);
    }
    return out;
  };
  struct Case {
    std::size_t length;
    bool retitled;
  };
  char mark = 'a';
  for (Case c : {Case{200'000, true}, Case{kMaxWholeProperty, true}, Case{kMaxWholeProperty + 1, false}}) {
    SCOPED_TRACE(c.length);
    std::string own(c.length, mark++);
    own.back() = '!';
    put(own);
    pump(50);
    std::string asRead = backend_->title(window).substr(0, 1023);
    ASSERT_EQ(asRead, own.substr(0, 1023));
    backend_->setTitle(window, "10:00 - " + asRead);
    EXPECT_EQ(get().rfind("10:00 - ", 0) == 0, c.retitled);
    backend_->setTitle(window, asRead);
    std::string back = get();
    EXPECT_TRUE(back == own) << back.size() << " bytes back of " << own.size();
    EXPECT_EQ(record(window), "");
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace platform
