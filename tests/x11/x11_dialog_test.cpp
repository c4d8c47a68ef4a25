// The program's dialogs on a real server with a real window manager (run-x11-tests.sh
// starts Xvfb and openbox): the About box opened from the icon's menu is a framed dialog
// window above the icon, the real keyboard moves its focus and presses its buttons, the
// manager's close button leads on to Help as Escape does, and the pixels inside its frame
// are exactly those the simulated desktop draws for the same box.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "x11_test_support.h"

extern char** environ;

namespace {

using x11test::run;

bool waitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 250; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

std::vector<unsigned long> visibleProgramWindows() {
  std::vector<unsigned long> windows;
  std::string list = run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null");
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) windows.push_back(std::stoul(list.substr(start, end - start)));
    start = end + 1;
  }
  return windows;
}

std::string name(unsigned long window) { return run("xdotool getwindowname " + std::to_string(window) + " 2>/dev/null"); }

std::string xprop(unsigned long window, const char* property) {
  return run("xprop -id " + std::to_string(window) + " " + property + " 2>&1");
}

// The visible program window titled `title`, or decorated by the tick in front of that
// ("10:00 - About..."); 0 while there is none.
unsigned long windowTitled(const std::string& title) {
  for (unsigned long w : visibleProgramWindows()) {
    std::string n = name(w);
    if (n == title || (n.size() > title.size() + 3 &&
                       n.compare(n.size() - title.size() - 3, std::string::npos, " - " + title) == 0)) {
      return w;
    }
  }
  return 0;
}

class X11DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::getenv("HORLOGIX_SIM") ? std::getenv("HORLOGIX_SIM") : "";
    ASSERT_FALSE(sim_.empty()) << "HORLOGIX_SIM names the scenario runner";
    dir_ = testing::TempDir() + "dialog-home";
    mkdir(dir_.c_str(), 0700);
    std::string error;
    pid_ = x11test::startProgramIn(dir_, &error);
    ASSERT_GT(pid_, 0) << error;
    ASSERT_TRUE(waitUntil([&] {
      auto windows = visibleProgramWindows();
      icon_ = windows.size() == 1 ? windows[0] : 0;
      return icon_ != 0;
    }));
    // The icon is dragged to the middle of the screen, so that the dialogs centred over
    // it lie wholly on the screen (a screenshot holds only what is on it).
    dragIcon(390, 290);
    ASSERT_TRUE(waitUntil([&] { return iconPosition().y < 400; }));
  }

  struct POINT {
    int x = 0;
    int y = 0;
  };
  POINT iconPosition() {
    std::string geometry = run("xdotool getwindowgeometry --shell " + std::to_string(icon_));
    POINT p;
    std::sscanf(geometry.c_str() + geometry.find("X="), "X=%d", &p.x);
    std::sscanf(geometry.c_str() + geometry.find("Y="), "Y=%d", &p.y);
    return p;
  }

  void TearDown() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }

  // Drags the icon so that its top left corner lands near (x, y).
  void dragIcon(int x, int y) {
    POINT at = iconPosition();
    run("xdotool mousemove " + std::to_string(at.x + 10) + " " + std::to_string(at.y + 10) +
        " mousedown 1 mousemove " + std::to_string(at.x + 30) + " " + std::to_string(at.y - 30) +
        " mousemove " + std::to_string(x + 10) + " " + std::to_string(y + 10) + " mouseup 1");
  }

  // The icon's menu by a right click, and "&About Horlogix..." by its letter once the
  // menu is on the screen (it holds the keyboard from then on).
  unsigned long openAbout() {
    POINT at = iconPosition();
    run("xdotool mousemove " + std::to_string(at.x + 24) + " " + std::to_string(at.y + 20) + " click 3");
    EXPECT_TRUE(waitUntil([&] { return visibleProgramWindows().size() == 2; })) << "no menu shown";
    run("xdotool key a");
    unsigned long about = 0;
    EXPECT_TRUE(waitUntil([&] { return (about = windowTitled("About...")) != 0; }));
    // It has the keyboard before the test types.
    EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow") == std::to_string(about); }));
    EXPECT_TRUE(waitUntil([&] { return run("xdotool getwindowfocus") == std::to_string(about); }));
    return about;
  }

  pid_t pid_ = 0;
  unsigned long icon_ = 0;
  std::string dir_;
  std::string sim_;
};

TEST_F(X11DialogTest, TheAboutBoxIsAFramedDialogAboveTheIcon) {
  unsigned long about = openAbout();
  ASSERT_NE(about, 0u);
  EXPECT_NE(xprop(about, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
  EXPECT_NE(xprop(about, "WM_TRANSIENT_FOR").find(run("printf 0x%x " + std::to_string(icon_))), std::string::npos);
  // The manager framed it: a frame with a caption above the client area.
  std::string extents = xprop(about, "_NET_FRAME_EXTENTS");
  int left = 0, right = 0, top = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(extents.c_str() + extents.find('=') + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom), 4)
      << extents;
  EXPECT_GT(top, 0);
  // Not resizable: the size hints pin it.
  std::string hints = xprop(about, "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified minimum size"), std::string::npos) << hints;
  EXPECT_NE(hints.find("program specified maximum size"), std::string::npos) << hints;
  // It asks for a border and a title, moving and closing only (openbox keeps its
  // minimize button whatever a window asks); the manager lets it be closed, not resized
  // or maximized.
  EXPECT_NE(xprop(about, "_MOTIF_WM_HINTS").find("= 0x3, 0x24, 0xa, 0x0, 0x0"), std::string::npos)
      << xprop(about, "_MOTIF_WM_HINTS");
  std::string actions = xprop(about, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
}

// Centred over the icon in the screen's bottom left corner, the About box would stand
// partly left of the screen: it is moved inside, its "Help" button within reach.
TEST_F(X11DialogTest, ADialogOverTheIconInTheCornerStaysOnTheScreen) {
  dragIcon(0, 700);
  ASSERT_TRUE(waitUntil([&] { return iconPosition().x < 40 && iconPosition().y > 600; }));
  unsigned long about = openAbout();
  ASSERT_NE(about, 0u);
  // The client area as the server has it, and the manager's frame around it.
  std::string info = run("xwininfo -id " + std::to_string(about));
  auto field = [&](const char* name) {
    std::size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
  };
  const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
  const int width = field("Width:"), height = field("Height:");
  std::string extents = xprop(about, "_NET_FRAME_EXTENTS");
  int left = 0, right = 0, top = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(extents.c_str() + extents.find('=') + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom), 4)
      << extents;
  EXPECT_GE(x - left, 0) << info;
  EXPECT_GE(y - top, 0) << info;
  EXPECT_LE(x + width + right, 1024) << info;
  EXPECT_LE(y + height + bottom, 768) << info;
}

TEST_F(X11DialogTest, InsideTheFrameItIsThePictureOfTheSimulatedDesktop) {
  unsigned long about = openAbout();
  ASSERT_NE(about, 0u);
  std::string shot = dir_ + "/about-x11.png";
  run("import -window " + std::to_string(about) + " " + shot);
  // The same box on the simulated desktop, with its frame cut away.
  std::string script = dir_ + "/about.scn";
  std::string headless = dir_ + "/about-headless.png";
  std::ofstream(script) << "start\nmenu \"&About Horlogix...\"\npng-dialog " << headless << "\n";
  ASSERT_EQ(run(sim_ + " " + script), "0 passed, 0 failed");
  std::string size = run("identify -format '%wx%h' " + shot);
  std::string client = dir_ + "/about-client.png";
  run("convert " + headless + " -crop " + size + "+4+24 +repage " + client);
  EXPECT_EQ(run("identify -format '%wx%h' " + client), size);
  EXPECT_EQ(run("compare -metric AE " + shot + " " + client + " null: 2>&1"), "0");
}

TEST_F(X11DialogTest, KeyboardAndTheCloseButtonLeadOnToHelp) {
  unsigned long about = openAbout();
  ASSERT_NE(about, 0u);
  // The focus starts on "Back..."; Tab moves it to "Help", and Enter presses that.
  run("xdotool key Tab Return");
  unsigned long help = 0;
  ASSERT_TRUE(waitUntil([&] { return (help = windowTitled("Help...")) != 0; }));
  EXPECT_EQ(windowTitled("About..."), 0u);
  EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow") == std::to_string(help); }));
  run("xdotool key Return");  // "Back..." ends the sequence
  EXPECT_TRUE(waitUntil([&] { return visibleProgramWindows() == std::vector<unsigned long>{icon_}; }));

  // The window manager's close button acts as a close request: on to Help again.
  about = openAbout();
  ASSERT_NE(about, 0u);
  run("wmctrl -i -c " + std::to_string(about));
  ASSERT_TRUE(waitUntil([&] { return (help = windowTitled("Help...")) != 0; }));
  EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow") == std::to_string(help); }));
  run("xdotool key Escape");
  EXPECT_TRUE(waitUntil([&] { return visibleProgramWindows() == std::vector<unsigned long>{icon_}; }));
}

}  // namespace
