// The program with Panel=Yes on a real desktop (run-x11-tests.sh starts Xvfb and
// openbox) and a private session bus: with a watcher of the test's own it is a panel
// item whose picture is the simulated desktop's icon; with an X11 system tray (trayer)
// and no watcher it docks there; with neither it stays on the desktop and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../x11/x11_test_support.h"
#include "test_bus.h"

namespace {

using paneltest::LayoutItem;
using paneltest::PrivateBus;
using paneltest::TestWatcher;
using x11test::run;

constexpr int kSeparatorBase = 1 << 20;

// Until `condition` holds or `ms` of real time have passed (a check may itself take long).
bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    usleep(20'000);
  }
  return condition();
}

// A command's whole output, bytes as they are.
std::vector<std::uint8_t> runBytes(const std::string& command) {
  std::vector<std::uint8_t> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::uint8_t buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + got);
  pclose(pipe);
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The icon as the simulated desktop paints it with these figures: RGB bytes, 48 x 52.
std::vector<std::uint8_t> headlessIcon(const std::string& dir, int percent, long kb) {
  std::string script = dir + "/icon.scn";
  std::ofstream(script) << "memory " << kb << "\nresources " << percent
                        << "\nstart\ntick\npng " << dir << "/headless.png\n";
  const char* sim = std::getenv("HORLOGIX_SIM");
  if (sim == nullptr) return {};
  run(std::string(sim) + " " + script + " >/dev/null 2>&1");
  return runBytes("/usr/bin/convert " + dir + "/headless.png -depth 8 rgb:-");
}

class Program {
 public:
  Program(const std::string& configDir, const std::string& stderrPath, bool wait = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
    // The runtime directory too, or the program would make one under /tmp.
    const std::string runtime = configDir + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const char* binary = std::getenv("HORLOGIX_BINARY");
    char* argv[] = {const_cast<char*>(binary), nullptr};
    if (binary == nullptr || posix_spawn(&pid_, binary, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (wait) status_ = finish(10'000);
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0 || status_ != -1; }
  // The exit status once it ended within `ms`; -1 when it still runs.
  int finish(int ms) {
    if (pid_ <= 0) return status_;
    int status = 0;
    for (int waited = 0; waited <= ms; waited += 20) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
      usleep(20'000);
    }
    return -1;
  }
  bool running() { return finish(0) == -1; }
  pid_t pid() const { return pid_; }
  void terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

class PanelProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start; install the dbus package";
    char pattern[] = "/tmp/horlogix-panel.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ + "/horlogix.ini") << "[Icon]\nPanel=Yes\n";
    stderr_ = dir_ + "/stderr.txt";
  }
  void TearDown() override { run("rm -rf " + dir_); }

  // The program's windows that are on the desktop now.
  std::string visibleWindows() { return run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null"); }

  // Starts the program and waits until it has registered with the watcher.
  std::unique_ptr<Program> startInItem() {
    auto program = std::make_unique<Program>(dir_, stderr_);
    EXPECT_TRUE(watcher_->pumpUntil([&] { return !watcher_->item().empty(); }, 8000))
        << "no item registered; stderr: " << readFile(stderr_);
    return program;
  }

  PrivateBus bus_;
  std::unique_ptr<TestWatcher> watcher_ = std::make_unique<TestWatcher>();
  std::string dir_;
  std::string stderr_;
};

TEST_F(PanelProgram, ItemShowsTheSimulatedDesktopsIconAndTheTimeInItsTooltip) {
  auto program = startInItem();
  ASSERT_FALSE(watcher_->item().empty());
  EXPECT_EQ(watcher_->stringProperty("Title"), "Horlogix");
  EXPECT_EQ(visibleWindows(), "") << "the icon is in the panel, not on the desktop";
  EXPECT_NE(readFile("/proc/" + std::to_string(program->pid()) + "/maps").find("libsystemd"), std::string::npos);

  // Once the first tick has painted the figures and captioned the icon, the tooltip
  // carries both. The figures may change between two reads: the tooltip before and
  // after the pixmap must agree.
  const std::regex figures(R"(Free resources (\d+) %, free memory (\d+) KB)");
  const std::regex time(R"(\d{1,2}:\d\d)");
  std::smatch match;
  std::map<int, std::vector<std::uint8_t>> pixmaps;
  std::pair<std::string, std::string> tip;
  bool agreed = false;
  for (int attempt = 0; attempt < 20 && !agreed; ++attempt) {
    watcher_->pumpFor(300);
    tip = watcher_->toolTip();
    pixmaps = watcher_->pixmaps();
    agreed = watcher_->toolTip() == tip && std::regex_match(tip.first, time) &&
             std::regex_match(tip.second, match, figures);
  }
  ASSERT_TRUE(agreed) << "tooltip \"" << tip.first << "\" \"" << tip.second << "\"";
  int percent = std::stoi(match[1]);
  long kb = std::stol(match[2]);

  std::vector<std::uint8_t> headless = headlessIcon(dir_, percent, kb);
  ASSERT_EQ(headless.size(), 48u * 52 * 3) << "horlogix-sim or ImageMagick failed";
  ASSERT_EQ(pixmaps[32].size(), 32u * 32 * 4);
  int differing = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* want = &headless[((y + 2) * 48 + (x + 2)) * 3];
      const std::uint8_t* got = &pixmaps[32][(y * 32 + x) * 4];
      if (got[0] != 0xFF || got[1] != want[0] || got[2] != want[1] || got[3] != want[2]) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the 32-pixel pixmap differ from the simulated icon with "
                          << percent << "% and " << kb << " KB";
  // The other sizes are the same picture, each pixel the one under its centre (as
  // ImageMagick's point filter resizes).
  for (int side : {22, 48}) {
    std::vector<std::uint8_t> sampled = runBytes(
        "/usr/bin/convert " + dir_ + "/headless.png -crop 32x32+2+2 +repage -filter point -resize " +
        std::to_string(side) + "x" + std::to_string(side) + " -depth 8 rgb:-");
    ASSERT_EQ(sampled.size(), static_cast<std::size_t>(side * side * 3));
    ASSERT_EQ(pixmaps[side].size(), static_cast<std::size_t>(side * side * 4));
    int off = 0;
    for (int i = 0; i < side * side; ++i)
      if (pixmaps[side][i * 4 + 1] != sampled[i * 3] || pixmaps[side][i * 4 + 2] != sampled[i * 3 + 1] ||
          pixmaps[side][i * 4 + 3] != sampled[i * 3 + 2])
        ++off;
    EXPECT_EQ(off, 0) << side << "-pixel pixmap";
  }
}

TEST_F(PanelProgram, ActivateOpensSettingsAndTheMenuActsAsTheIconsMenu) {
  auto program = startInItem();
  ASSERT_FALSE(watcher_->item().empty());
  ASSERT_TRUE(watcher_->clickAt("Activate", 500, 10));
  std::string dialog;
  ASSERT_TRUE(watcher_->pumpUntil([&] {
    return !(dialog = run("xdotool search --onlyvisible --name 'Settings\\.\\.\\.$' 2>/dev/null | head -n1")).empty();
  })) << "Activate opened no Settings dialog";
  run("xdotool windowactivate --sync " + dialog + " key Escape");
  ASSERT_TRUE(watcher_->pumpUntil([&] { return visibleWindows().empty(); })) << "the dialog stayed open";
  // The icon is out of the panel while its Settings are open, as it leaves the desktop.
  ASSERT_TRUE(watcher_->pumpUntil([&] { return watcher_->registrations() == 2 && !watcher_->item().empty(); }))
      << "the item did not come back after Settings; stderr: " << readFile(stderr_);

  // A panel that shows no menu of its own asks for the icon's popup, at its place.
  ASSERT_TRUE(watcher_->clickAt("ContextMenu", 300, 200));
  std::string popup;
  ASSERT_TRUE(watcher_->pumpUntil([&] { return !(popup = visibleWindows()).empty(); })) << "no popup menu";
  EXPECT_EQ(run("xwininfo -id " + popup + " | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x \",\" y }'"),
            "300,200");
  run("xdotool key Escape");
  ASSERT_TRUE(watcher_->pumpUntil([&] { return visibleWindows().empty(); })) << "the popup stayed open";

  std::vector<LayoutItem> items = watcher_->menu();
  std::vector<std::string> labels;
  for (const LayoutItem& item : items) {
    labels.push_back(item.type == "separator" ? "-"
                                              : item.label + (item.enabled ? "" : " (greyed)") +
                                                    (item.toggleState == 1 ? " (checked)" : ""));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"_Settings...", "_Record Icon Position (greyed)",
                                              "Always on _Top (greyed)", "No Desktop _Icon",
                                              "_About Horlogix...", "_Move (greyed)", "-", "_Close"}));
  // A greyed item does nothing; Close saves and ends the program with 0.
  ASSERT_TRUE(watcher_->clickMenuItem(0xF010)) << watcher_->lastError();
  watcher_->pumpFor(300);
  EXPECT_TRUE(program->running());
  ASSERT_TRUE(watcher_->clickMenuItem(0xF060));
  EXPECT_EQ(program->finish(5000), 0) << readFile(stderr_);
  EXPECT_TRUE(watcher_->pumpUntil([&] { return watcher_->item().empty(); }));
  EXPECT_NE(readFile(dir_ + "/horlogix.ini").find("HideIcon=No"), std::string::npos)
      << "Close saved no settings";
}

TEST_F(PanelProgram, NoDesktopIconTakesTheItemOutAndASecondStartBringsSettings) {
  auto program = startInItem();
  ASSERT_FALSE(watcher_->item().empty());
  // While the item is shown a second start ends at once and registers nothing.
  Program second(dir_, stderr_, /*wait=*/true);
  EXPECT_EQ(second.finish(0), 0);
  EXPECT_EQ(watcher_->registrations(), 1);

  ASSERT_TRUE(watcher_->clickMenuItem(8001)) << watcher_->lastError();  // No Desktop Icon
  EXPECT_TRUE(watcher_->pumpUntil([&] { return watcher_->item().empty(); }))
      << "the item is still in the panel";
  EXPECT_TRUE(watcher_->pumpUntil([&] { return readFile(dir_ + "/horlogix.ini").find("HideIcon=Yes") != std::string::npos; }));
  EXPECT_TRUE(program->running());
  EXPECT_EQ(visibleWindows(), "");
  program->terminate();
  EXPECT_EQ(program->finish(5000), 0);
}

TEST_F(PanelProgram, TheItemFollowsThePanelAway) {
  auto program = startInItem();
  ASSERT_FALSE(watcher_->item().empty());
  // The panel ends: with no X11 tray either, the icon comes to the desktop.
  watcher_->leave();
  EXPECT_TRUE(watcher_->pumpUntil([&] { return !visibleWindows().empty(); })) << readFile(stderr_);
  std::string said = readFile(stderr_);
  EXPECT_NE(said.find("horlogix: the icon goes to the desktop: the panel's StatusNotifierWatcher left the session bus"),
            std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // A panel that starts again takes it back from the desktop.
  watcher_ = std::make_unique<TestWatcher>();
  ASSERT_TRUE(watcher_->ready());
  EXPECT_TRUE(watcher_->pumpUntil([&] { return !watcher_->item().empty(); }, 8000));
  EXPECT_TRUE(watcher_->pumpUntil([&] { return visibleWindows().empty(); }));
}

// Without the setting nothing changes: the icon is on the desktop, nothing is said, no
// item registers, and the bus library is not even loaded.
TEST_F(PanelProgram, WithoutTheSettingTheBusIsLeftAlone) {
  std::ofstream(dir_ + "/horlogix.ini") << "[Icon]\nPanel=yes\n";  // words compare exactly
  Program program(dir_, stderr_);
  EXPECT_TRUE(watcher_->pumpUntil([&] { return !visibleWindows().empty(); }));
  watcher_->pumpFor(500);
  EXPECT_EQ(watcher_->registrations(), 0);
  EXPECT_EQ(readFile(stderr_), "");
  EXPECT_EQ(readFile("/proc/" + std::to_string(program.pid()) + "/maps").find("libsystemd"), std::string::npos)
      << "libsystemd is loaded without Panel=Yes";
  program.terminate();
  EXPECT_EQ(program.finish(5000), 0);
}

TEST_F(PanelProgram, WithoutAnyPanelTheIconStaysOnTheDesktopAndSaysWhy) {
  watcher_->leave();
  Program program(dir_, stderr_);
  EXPECT_TRUE(watcher_->pumpUntil([&] { return !visibleWindows().empty(); }));
  EXPECT_TRUE(watcher_->pumpUntil([&] { return readFile(stderr_).find("horlogix: the icon stays on the desktop") != std::string::npos; }));
  std::string said = readFile(stderr_);
  EXPECT_NE(said.find("StatusNotifierWatcher"), std::string::npos) << said;
  EXPECT_NE(said.find("no X11 system tray"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  program.terminate();
  EXPECT_EQ(program.finish(5000), 0) << readFile(stderr_);
}

// The X11 system tray: trayer, without a watcher on the bus.
class TrayProgram : public PanelProgram {
 protected:
  void SetUp() override {
    PanelProgram::SetUp();
    watcher_->leave();
    startTrayer();
  }
  void startTrayer() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"trayer", "--edge", "top", "--align", "left", "--height", "32",
                          "--widthtype", "request", "--SetDockType", "false", nullptr};
    ASSERT_EQ(posix_spawnp(&trayer_, "trayer", &actions, nullptr, const_cast<char**>(argv), environ), 0)
        << "trayer is not installed";
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(waitFor([] { return run("xdotool search --onlyvisible --class trayer 2>/dev/null") != ""; }));
    waitFor([] { return false; }, 300);  // the tray takes its selection once mapped
  }
  void stopTrayer() {
    if (trayer_ > 0) {
      kill(trayer_, SIGTERM);
      waitpid(trayer_, nullptr, 0);
    }
    trayer_ = -1;
  }
  void TearDown() override {
    stopTrayer();
    PanelProgram::TearDown();
  }
  // Our window inside the tray's.
  bool docked(const std::string& icon) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx ", std::stoul(icon));
    return run("for w in $(xdotool search --class trayer); do xwininfo -tree -id $w; done")
               .find(hex) != std::string::npos;
  }
  pid_t trayer_ = -1;
};

TEST_F(TrayProgram, DocksPaintsItsFiguresAndOpensItsMenu) {
  Program program(dir_, stderr_);
  // Docked: our window is inside the tray's, not a window of the desktop's own.
  std::string icon;
  ASSERT_TRUE(waitFor([&] {
    icon = run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null | head -n1");
    return !icon.empty() && docked(icon);
  })) << "the icon did not dock; stderr: " << readFile(stderr_);
  std::string geometry = run("xwininfo -id " + icon + " | grep -E 'Width|Height' | awk '{print $2}' | tr '\\n' ' '");
  int width = 0;
  int height = 0;
  ASSERT_EQ(std::sscanf(geometry.c_str(), "%d %d", &width, &height), 2) << geometry;
  int side = std::min(width, height);
  ASSERT_GE(side, 16);

  // The picture: the simulated icon's art resampled to what the tray gave, and the two
  // figures painted in their colours (their digits are whatever this machine has now).
  waitFor([] { return false; }, 1200);
  std::vector<std::uint8_t> shot = runBytes("import -window " + icon + " -depth 8 rgb:-");
  ASSERT_EQ(shot.size(), static_cast<std::size_t>(width * height * 3));
  std::vector<std::uint8_t> headless = headlessIcon(dir_, 50, 5000);
  ASSERT_FALSE(headless.empty());
  std::vector<std::uint8_t> art = runBytes("/usr/bin/convert " + dir_ + "/headless.png -crop 32x32+2+2 +repage -filter point -resize " +
                                           std::to_string(side) + "x" + std::to_string(side) + " -depth 8 rgb:-");
  ASSERT_EQ(art.size(), static_cast<std::size_t>(side * side * 3));
  int left = (width - side) / 2;
  int top = (height - side) / 2;
  int artDiffers = 0;
  int yellow = 0;
  int green = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Where the source pixel lies in the 32-pixel icon: inside a figure's box or not.
      int sx = (2 * x + 1) * 32 / (2 * side);
      int sy = (2 * y + 1) * 32 / (2 * side);
      const std::uint8_t* got = &shot[((top + y) * width + left + x) * 3];
      bool upperBox = sx >= 2 && sx < 30 && sy >= 2 && sy < 15;
      bool lowerBox = sx >= 2 && sx < 30 && sy >= 17 && sy < 30;
      if (upperBox && got[0] > 200 && got[1] > 200 && got[2] < 80) ++yellow;
      if (lowerBox && got[0] < 80 && got[1] > 200 && got[2] < 80) ++green;
      if (upperBox || lowerBox) continue;
      const std::uint8_t* want = &art[(y * side + x) * 3];
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++artDiffers;
    }
  }
  EXPECT_EQ(artDiffers, 0) << "the icon art in the tray differs from the simulated icon";
  EXPECT_GT(yellow, 3) << "no yellow resources figure in the tray";
  EXPECT_GT(green, 3) << "no green memory figure in the tray";

  // A right click opens the icon's menu, at the pointer.
  run("xdotool mousemove --window " + icon + " 5 5 click 3");
  EXPECT_TRUE(waitFor([&] {
    return run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null | wc -l") == "2";
  })) << "no menu opened";
  // No Desktop Icon (the second item that can be chosen) asks the tray to unmap the icon.
  run("xdotool key Down Down Return");
  EXPECT_TRUE(waitFor([&] { return run("xprop -id " + icon + " _XEMBED_INFO").find("= 0x0, 0x0") != std::string::npos; }))
      << run("xprop -id " + icon + " _XEMBED_INFO");
  EXPECT_TRUE(waitFor([&] { return readFile(dir_ + "/horlogix.ini").find("HideIcon=Yes") != std::string::npos; }));
  program.terminate();
  EXPECT_EQ(program.finish(5000), 0) << readFile(stderr_);
}

TEST_F(TrayProgram, ATrayThatEndsGivesTheIconToTheDesktopAndANewOneTakesItBack) {
  Program program(dir_, stderr_);
  std::string icon;
  ASSERT_TRUE(waitFor([&] {
    icon = run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null | head -n1");
    return !icon.empty() && docked(icon);
  })) << readFile(stderr_);
  stopTrayer();
  EXPECT_TRUE(waitFor([&] { return run("xprop -id " + icon + " WM_STATE").find("Normal") != std::string::npos; }))
      << "the icon is not a window of the desktop after the tray ended";
  std::string said = readFile(stderr_);
  EXPECT_NE(said.find("the X11 system tray has ended; the icon goes back to the desktop"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  startTrayer();
  EXPECT_TRUE(waitFor([&] { return docked(icon); })) << "the new tray did not take the icon";
  EXPECT_TRUE(waitFor([&] { return run("xprop -id " + icon + " WM_STATE").find("not found") != std::string::npos; }));
  EXPECT_TRUE(program.running());
  program.terminate();
  EXPECT_EQ(program.finish(5000), 0) << readFile(stderr_);
}


// A real panel: XFCE's (xfce4-panel with its Status Tray plugin, which is also the
// session's StatusNotifierWatcher), driven as a user does, with the pointer and keys.
class XfcePanelProgram : public PanelProgram {
 protected:
  void SetUp() override {
    PanelProgram::SetUp();
    watcher_->leave();
    std::string channels = dir_ + "/xfce/xfce4/xfconf/xfce-perchannel-xml";
    run("mkdir -p " + channels + " && mkdir -m 700 " + dir_ + "/xfce-run");
    // One panel along the top: a spacer, then the tray at the right end.
    std::ofstream(channels + "/xfce4-panel.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";
    // The settings daemon the panel reads its layout from, started here so that it reads
    // this directory (the bus would start it with the bus's own environment).
    xfconfd_ = spawnXfce(run("ls /usr/lib/*/xfce4/xfconf/xfconfd 2>/dev/null | head -n1"), "xfconfd");
    ASSERT_GT(xfconfd_, 0) << "xfconfd is not installed; run tools/setup-deps.sh (package xfconf)";
    // Ours must own its name before the panel asks for it: a panel that asks first has the
    // bus start another one, which reads no layout of ours, and the panel then waits on its
    // first-start question instead of showing its tray.
    ASSERT_TRUE(waitFor([] { return nameOwner("org.xfce.Xfconf") != ""; }, 10'000))
        << "xfconfd did not take org.xfce.Xfconf on the test's bus; its log:\n"
        << readFile(dir_ + "/xfconfd.log");
    startPanel();
  }
  void TearDown() override {
    stopPanel();
    stop(xfconfd_);
    PanelProgram::TearDown();
  }

  pid_t spawnXfce(const std::string& path, const std::string& log) {
    if (path.empty()) return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
        env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + dir_ + "/xfce");
    env.push_back("XDG_RUNTIME_DIR=" + dir_ + "/xfce-run");
    env.push_back("NO_AT_BRIDGE=1");  // no accessibility bus to start
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string logPath = dir_ + "/" + log + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  // The panel is up once its tray has taken the watcher's name on the bus.
  void startPanel() {
    panel_ = spawnXfce(run("command -v xfce4-panel"), "xfce4-panel");
    ASSERT_GT(panel_, 0) << "xfce4-panel is not installed; run tools/setup-deps.sh";
    ASSERT_TRUE(waitFor([] { return watcherOwner() != ""; }, 20'000))
        << "xfce4-panel's tray did not take org.kde.StatusNotifierWatcher; its log:\n"
        << readFile(dir_ + "/xfce4-panel.log");
  }
  void stopPanel() {
    stop(panel_);
    // Its plugins run in processes of their own; the tray is gone with the watcher's name.
    waitFor([] { return watcherOwner() == ""; }, 10'000);
  }
  static std::string watcherOwner() { return nameOwner("org.kde.StatusNotifierWatcher"); }
  // The bus's own answer, empty while nobody owns the name (asking starts nothing). Not
  // `busctl status` or `busctl list`: they also read the owner's process, which fails or
  // shows "-" where the bus sees it in another PID namespace (a container, a chroot).
  static std::string nameOwner(const std::string& name) {
    return run("busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus "
               "GetNameOwner s " + name + " 2>/dev/null | sed -n 's/^s \"\\(.*\\)\"$/\\1/p'");
  }

  // Starts the program and follows its item once XFCE's watcher lists it.
  std::unique_ptr<Program> startInPanel() {
    auto program = std::make_unique<Program>(dir_, stderr_);
    followItem(*program);
    return program;
  }
  // The item's name is the program's own; XFCE's watcher lists it once registered.
  void followItem(const Program& program) {
    std::string name = "org.kde.StatusNotifierItem-" + std::to_string(program.pid()) + "-1";
    EXPECT_TRUE(waitFor([&] {
      return run("busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher "
                 "org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null")
                 .find(name) != std::string::npos;
    }, 10'000)) << "XFCE's watcher does not list the item; stderr: " << readFile(stderr_);
    observer_.follow(name);
  }

  struct Place {
    int x = -1;
    int y = -1;
    int side = 0;
    bool found() const { return x >= 0; }
  };
  static constexpr int kStripWidth = 1024;
  static constexpr int kPanelHeight = 31;  // the panel's rows, above its lower edge

  std::vector<std::uint8_t> panelShot() {
    return runBytes("import -window root -crop " + std::to_string(kStripWidth) + "x" + std::to_string(kPanelHeight) +
                    "+0+0 -depth 8 rgb:-");
  }
  // The square that is not the panel's background: the one thing in it is the tray's icon.
  static Place squareOnPanel(const std::vector<std::uint8_t>& shot) {
    const std::uint8_t* background = &shot[(16 * kStripWidth + 200) * 3];  // the spacer
    int left = kStripWidth, right = -1, top = kPanelHeight, bottom = -1;
    for (int y = 0; y < kPanelHeight; ++y)
      for (int x = 0; x < kStripWidth; ++x) {
        const std::uint8_t* p = &shot[(y * kStripWidth + x) * 3];
        if (std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) < 48)
          continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    int width = right - left + 1;
    int height = bottom - top + 1;
    if (right < 0 || std::abs(width - height) > 1 || width < 16) return {};
    return {left, top, std::min(width, height)};
  }

  // Where the panel shows the item's picture: a square whose pixels are the item's
  // largest pixmap scaled to its size (the panel scales with a filter of its own, so
  // they are close, not equal), with the yellow resources figure above the green memory
  // figure. The figures may change between the screenshot and the read: both are taken
  // again until they agree or the time is up.
  // Up to 20 s: under the sanitizers and a full machine the panel takes an item that
  // registers again several seconds to draw. What was seen last is kept for the failure.
  Place iconInPanel(int ms = 20'000) {
    Place found;
    missed_ = "no screenshot of the panel";
    waitFor([&] {
      std::vector<std::uint8_t> shot = panelShot();
      if (shot.size() != static_cast<std::size_t>(kStripWidth * kPanelHeight * 3)) return false;
      Place at = squareOnPanel(shot);
      std::map<int, std::vector<std::uint8_t>> pixmaps = observer_.pixmaps();
      missed_ = !at.found() ? "no icon-like square on the panel" : "the item has no pixmap";
      if (!at.found() || pixmaps.empty()) return false;
      const auto& [side, argb] = *pixmaps.rbegin();
      std::ofstream rgb(dir_ + "/pixmap.rgb", std::ios::binary);
      for (std::size_t i = 0; i < argb.size(); i += 4) rgb.write(reinterpret_cast<const char*>(&argb[i + 1]), 3);
      rgb.close();
      std::string size = std::to_string(at.side);
      std::vector<std::uint8_t> want = runBytes("/usr/bin/convert -size " + std::to_string(side) + "x" +
                                                std::to_string(side) + " -depth 8 rgb:" + dir_ + "/pixmap.rgb -resize " +
                                                size + "x" + size + "! -depth 8 rgb:-");
      if (want.size() != static_cast<std::size_t>(at.side * at.side * 3)) return false;
      long error = 0;
      int yellow = 0;
      int green = 0;
      for (int y = 0; y < at.side; ++y)
        for (int x = 0; x < at.side; ++x) {
          const std::uint8_t* got = &shot[((at.y + y) * kStripWidth + at.x + x) * 3];
          const std::uint8_t* expected = &want[(y * at.side + x) * 3];
          for (int c = 0; c < 3; ++c) error += std::abs(got[c] - expected[c]);
          if (y < at.side / 2 && got[0] > 150 && got[1] > 150 && got[2] < 100) ++yellow;
          if (y >= at.side / 2 && got[0] < 100 && got[1] > 150 && got[2] < 100) ++green;
        }
      // On average within 16 of 255 per colour; a picture of other figures or of other
      // art is much further off.
      missed_ = "a square off the item's pixmap by " + std::to_string(error / (at.side * at.side * 3)) +
                " a colour on average, " + std::to_string(yellow) + " yellow and " + std::to_string(green) +
                " green pixels";
      if (error > 16L * at.side * at.side * 3 || yellow < 3 || green < 3) return false;
      found = at;
      return true;
    }, ms);
    return found;
  }
  // The tray shows nothing of the program any more: its bus name is gone, and nothing
  // but the panel is on the panel.
  bool goneFromPanel() {
    return waitFor([&] {
      if (!observer_.item().empty()) observer_.pumpFor(50);
      if (!observer_.item().empty()) return false;
      std::vector<std::uint8_t> shot = panelShot();
      return shot.size() == static_cast<std::size_t>(kStripWidth * kPanelHeight * 3) && !squareOnPanel(shot).found();
    });
  }

  // A click of the pointer on the icon in the panel, and for the right button the
  // panel's menu open for the keys that follow.
  void click(const Place& at, int button) {
    run("xdotool mousemove " + std::to_string(at.x + at.side / 2) + " " + std::to_string(at.y + at.side / 2) +
        " click " + std::to_string(button));
  }
  bool panelMenuOpen() {
    return waitFor([] {
      return run("for w in $(xdotool search --onlyvisible --class 'wrapper|xfce4-panel' 2>/dev/null); do "
                 "xwininfo -id $w | awk '/Override Redirect State: yes/ { o = 1 } /Height:/ { h = $2 } "
                 "END { if (o && h >= 100) print \"menu\" }'; done") != "";
    });
  }

  TestWatcher observer_;
  std::string missed_;  // what the last look for the icon in the panel saw instead
  pid_t xfconfd_ = -1;
  pid_t panel_ = -1;
};

TEST_F(XfcePanelProgram, ShowsItsPictureOpensSettingsAndItsMenuCloses) {
  auto program = startInPanel();
  Place at = iconInPanel();
  ASSERT_TRUE(at.found()) << "XFCE's tray does not show the item's pixmap (" << missed_
                          << "); stderr: " << readFile(stderr_);
  EXPECT_EQ(visibleWindows(), "") << "the icon is in the panel, not on the desktop";

  // A click opens Settings; the icon is back in the panel once they close.
  click(at, 1);
  std::string dialog;
  ASSERT_TRUE(waitFor([&] {
    return !(dialog = run("xdotool search --onlyvisible --name 'Settings\\.\\.\\.$' 2>/dev/null | head -n1")).empty();
  })) << "a click on the icon in the panel opened no Settings dialog";
  run("xdotool windowactivate --sync " + dialog + " key Escape");
  ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); })) << "the dialog stayed open";
  followItem(*program);  // it registers again
  at = iconInPanel();
  ASSERT_TRUE(at.found()) << "the icon did not come back to the panel after Settings (" << missed_ << ")";

  // The right button opens the panel's menu of the icon's items; its Close ends the
  // program with 0 and takes the icon out of the panel.
  click(at, 3);
  ASSERT_TRUE(panelMenuOpen()) << "no menu opened on a right click";
  run("xdotool key c");
  EXPECT_EQ(program->finish(8000), 0) << "Close in XFCE's menu did not end the program; stderr: "
                                      << readFile(stderr_);
  EXPECT_TRUE(goneFromPanel());
}

TEST_F(XfcePanelProgram, ComesBackWhenThePanelRestartsAndLeavesItForNoDesktopIcon) {
  auto program = startInPanel();
  ASSERT_TRUE(iconInPanel().found()) << missed_ << "; stderr: " << readFile(stderr_);
  // The panel ends: the icon goes to the desktop, and comes back when it starts again.
  stopPanel();
  EXPECT_TRUE(waitFor([&] { return !visibleWindows().empty(); })) << readFile(stderr_);
  startPanel();
  ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); }, 10'000))
      << "the restarted panel did not take the icon from the desktop";
  Place at = iconInPanel();
  ASSERT_TRUE(at.found()) << "the restarted panel does not show the icon";

  // No Desktop Icon, by its underlined letter in the panel's menu.
  click(at, 3);
  ASSERT_TRUE(panelMenuOpen()) << "no menu opened on a right click";
  run("xdotool key i");
  EXPECT_TRUE(waitFor([&] { return readFile(dir_ + "/horlogix.ini").find("HideIcon=Yes") != std::string::npos; }))
      << "No Desktop Icon was not chosen";
  EXPECT_TRUE(goneFromPanel()) << "the icon is still in the panel";
  EXPECT_EQ(visibleWindows(), "");
  EXPECT_TRUE(program->running());
  program->terminate();
  EXPECT_EQ(program->finish(5000), 0) << readFile(stderr_);
}

}  // namespace
