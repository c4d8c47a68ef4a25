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
#include <cstdio>
#include <map>
#include <fstream>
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

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 20) {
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

}  // namespace
