// The icon's map under several window managers, each on a private Xvfb of its own: made
// at its final size, mapped once and never resized, its frame inside the work area at
// its default place and a recorded place kept; started in the same moment as the
// manager it is viewable within two seconds every time; and a manager replaced while
// the program runs finds the icon again. A manager that is not installed is skipped
// (tools/setup-deps.sh installs them).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& outputFile = "/dev/null") {
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
  for (const std::string& v : extraEnv) {
    std::string name = v.substr(0, v.find('=') + 1);
    variables.erase(std::remove_if(variables.begin(), variables.end(),
                                   [&](const std::string& x) { return x.rfind(name, 0) == 0; }),
                    variables.end());
    variables.push_back(v);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// Ends a process of the test; one that ignores the signal for a second is killed.
void stop(pid_t& pid, int signal = SIGTERM) {
  if (pid <= 0) return;
  kill(pid, signal);
  for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(10'000);
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = 0;
}

std::vector<std::string> managerCommand(const std::string& name) {
  if (name == "openbox") return {"openbox", "--sm-disable"};
  if (name == "metacity") return {"metacity", "--sm-disable"};
  return {name};
}

// One private X server, its window manager and the program, with a connection of the
// test that watches the root from before the program starts.
class Desktop {
 public:
  explicit Desktop(const std::string& dir) : dir_(dir) {
    mkdir(dir_.c_str(), 0700);
    mkdir((dir_ + "/run").c_str(), 0700);
  }
  ~Desktop() {
    stop(program_, SIGKILL);
    stop(manager_);
    if (display_ != nullptr) XCloseDisplay(display_);
    stop(server_);
  }

  bool startServer() {
    std::string fifo = dir_ + "/display";
    unlink(fifo.c_str());
    int fd[2];
    if (pipe(fd) != 0) return false;
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fd[1]), "-screen", "0",
                                     "1024x768x24", "-nolisten", "tcp"};
    server_ = spawn(argv, {}, dir_ + "/xvfb.log");
    close(fd[1]);
    std::string number;
    char c;
    while (read(fd[0], &c, 1) == 1 && c != '\n') number += c;
    close(fd[0]);
    if (number.empty()) return false;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) return false;
    root_ = DefaultRootWindow(display_);
    // Windows the test looks at may be gone by then (the managers' short-lived ones).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
    return true;
  }

  void startManager(const std::string& name, bool replace = false) {
    std::vector<std::string> command = managerCommand(name);
    if (replace) command.push_back("--replace");
    managerPid(spawn(command, {"DISPLAY=" + name_, "HOME=" + dir_}, dir_ + "/wm.log"));
  }
  void managerPid(pid_t pid) { manager_ = pid; }
  pid_t& manager() { return manager_; }

  bool managerReady() {
    Atom selection = XInternAtom(display_, "WM_S0", False);
    Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    for (int i = 0; i < 250; ++i) {
      if (XGetSelectionOwner(display_, selection) != None) return true;
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, root_, check, 0, 1, False, XA_WINDOW, &type, &format,
                             &count, &after, &data) == Success && data != nullptr) {
        XFree(data);
        if (count == 1) return true;
      }
      usleep(20'000);
    }
    return false;
  }

  void startProgram(const std::vector<std::string>& ini = {}) {
    if (!ini.empty()) {
      std::ofstream file(dir_ + "/horlogix.ini");
      for (const std::string& line : ini) file << line << "\n";
    }
    const char* binary = std::getenv("HORLOGIX_BINARY");
    ASSERT_NE(binary, nullptr) << "HORLOGIX_BINARY names the program";
    program_ = spawn({binary}, {"DISPLAY=" + name_, "HOME=" + dir_, "XDG_CONFIG_HOME=" + dir_,
                                "XDG_RUNTIME_DIR=" + dir_ + "/run"},
                     dir_ + "/program.log");
  }

  void stopProgram() { stop(program_); }

  Display* display() const { return display_; }
  Window root() const { return root_; }

 private:
  std::string dir_;
  std::string name_;
  pid_t server_ = 0;
  pid_t manager_ = 0;
  pid_t program_ = 0;
  Display* display_ = nullptr;
  Window root_ = 0;
};

std::string className(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return {};
  std::string name = hint.res_class != nullptr ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

bool isUtility(Display* display, Window window) {
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom utility = XInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, window, type, 0, 16, False, XA_ATOM, &actual, &format, &count,
                         &after, &data) == Success && data != nullptr) {
    auto* atoms = reinterpret_cast<unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == utility;
    XFree(data);
  }
  return found;
}

bool hasWmState(Display* display, Window window) {
  Atom wmState = XInternAtom(display, "WM_STATE", False);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool normal = false;
  if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &actual, &format, &count,
                         &after, &data) == Success && data != nullptr) {
    normal = count >= 1 && reinterpret_cast<unsigned long*>(data)[0] == NormalState;
    XFree(data);
  }
  return normal;
}

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// What the test saw of the icon from its creation on.
struct MapRecord {
  Window icon = 0;
  int createdWidth = 0, createdHeight = 0;
  int maps = 0;
  std::vector<std::pair<int, int>> sizesAfterMap;
  double viewableMs = -1;  // from the program's start
};

// Watches the root's children (and each new one itself) for `ms`, and finds ours.
MapRecord watchIcon(Desktop& desktop, Clock::time_point start, int ms) {
  Display* display = desktop.display();
  MapRecord record;
  // A map is reported on the root while the root is its parent and on the window itself
  // once the test watches it; the larger count is the number of maps.
  struct Seen {
    int width = 0, height = 0;
    int rootMaps = 0, ownMaps = 0;
    int maps() const { return std::max(rootMaps, ownMaps); }
    std::vector<std::pair<int, int>> sizes;
  };
  std::map<Window, Seen> created;
  while (msSince(start) < ms) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify && event.xcreatewindow.parent == desktop.root()) {
        Window w = event.xcreatewindow.window;
        if (created.count(w) == 0) {
          Seen seen;
          seen.width = event.xcreatewindow.width;
          seen.height = event.xcreatewindow.height;
          created[w] = seen;
          XSelectInput(display, w, StructureNotifyMask);
        }
      } else if (event.type == MapNotify && created.count(event.xmap.window) != 0) {
        Seen& seen = created[event.xmap.window];
        ++(event.xmap.event == event.xmap.window ? seen.ownMaps : seen.rootMaps);
      } else if (event.type == ConfigureNotify && created.count(event.xconfigure.window) != 0) {
        Seen& seen = created[event.xconfigure.window];
        if (seen.maps() > 0) seen.sizes.push_back({event.xconfigure.width, event.xconfigure.height});
      }
    }
    if (record.icon == 0) {
      for (auto& [w, seen] : created) {
        if (seen.maps() > 0 && className(display, w) == "Horlogix" && isUtility(display, w)) {
          record.icon = w;
        }
      }
    }
    if (record.icon != 0 && record.viewableMs < 0 && viewable(display, record.icon))
      record.viewableMs = msSince(start);
    usleep(2000);
  }
  if (record.icon != 0) {
    const Seen& seen = created[record.icon];
    record.createdWidth = seen.width;
    record.createdHeight = seen.height;
    record.maps = seen.maps();
    record.sizesAfterMap = seen.sizes;
  }
  return record;
}

// The rectangle of the root's child holding the window (its frame, or itself).
XRectangle outerRect(Display* display, Window window) {
  Window frame = window;
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, frame, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    frame = parent;
  }
  Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  XGetGeometry(display, frame, &root, &x, &y, &w, &h, &border, &depth);
  return XRectangle{static_cast<short>(x), static_cast<short>(y),
                    static_cast<unsigned short>(w + 2 * border),
                    static_cast<unsigned short>(h + 2 * border)};
}

XRectangle workArea(Display* display, Window root) {
  XRectangle area{0, 0, static_cast<unsigned short>(DisplayWidth(display, 0)),
                  static_cast<unsigned short>(DisplayHeight(display, 0))};
  Atom property = XInternAtom(display, "_NET_WORKAREA", False);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, property, 0, 4, False, XA_CARDINAL, &actual, &format,
                         &count, &after, &data) == Success && data != nullptr) {
    auto* v = reinterpret_cast<unsigned long*>(data);
    if (count >= 4 && v[2] > 0 && v[3] > 0)
      area = XRectangle{static_cast<short>(v[0]), static_cast<short>(v[1]),
                        static_cast<unsigned short>(v[2]), static_cast<unsigned short>(v[3])};
    XFree(data);
  }
  return area;
}

std::string dirFor(const std::string& what) {
  return testing::TempDir() + "wm-" + what + "-" + std::to_string(getpid());
}

class MapSequence : public testing::TestWithParam<const char*> {};

// Made at 48 x 52, mapped once, never resized; at the default place its whole frame lies
// inside the work area, bottom left; at a recorded place the icon itself is there.
TEST_P(MapSequence, OneMapAtFinalSizeInsideTheWorkArea) {
  std::string manager = GetParam();
  if (!installed(managerCommand(manager)[0]))
    GTEST_SKIP() << manager << " is not installed (tools/setup-deps.sh installs it)";
  for (bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "recorded place 200,150" : "default place");
    Desktop desktop(dirFor(manager + (recorded ? "-recorded" : "-default")));
    ASSERT_TRUE(desktop.startServer());
    desktop.startManager(manager);
    ASSERT_TRUE(desktop.managerReady()) << manager << " did not take the WM_S0 selection nor set _NET_SUPPORTING_WM_CHECK";
    usleep(300'000);  // the manager's own windows (panels, toolbars) settle first
    XSync(desktop.display(), True);
    auto start = Clock::now();
    if (recorded) {
      desktop.startProgram({"[Icon]", "X=200", "Y=150"});
    } else {
      desktop.startProgram();
    }
    MapRecord record = watchIcon(desktop, start, 2500);
    ASSERT_NE(record.icon, 0u) << "the icon was never mapped under " << manager;
    EXPECT_EQ(record.createdWidth, 48);
    EXPECT_EQ(record.createdHeight, 52);
    EXPECT_EQ(record.maps, 1);
    for (auto [w, h] : record.sizesAfterMap) {
      EXPECT_EQ(w, 48) << "resized after its map";
      EXPECT_EQ(h, 52) << "resized after its map";
    }
    EXPECT_TRUE(viewable(desktop.display(), record.icon));
    Display* display = desktop.display();
    if (recorded) {
      int x = 0, y = 0;
      Window child = 0;
      XTranslateCoordinates(display, record.icon, desktop.root(), 0, 0, &x, &y, &child);
      EXPECT_EQ(x, 200);
      EXPECT_EQ(y, 150);
    } else {
      XRectangle frame = outerRect(display, record.icon);
      XRectangle area = workArea(display, desktop.root());
      EXPECT_GE(frame.x, area.x);
      EXPECT_GE(frame.y, area.y);
      EXPECT_LE(frame.x + frame.width, area.x + area.width);
      EXPECT_LE(frame.y + frame.height, area.y + area.height) << "frame " << frame.x << "," << frame.y
          << " " << frame.width << "x" << frame.height << ", work area height " << area.height;
      // Bottom left: near the work area's left and bottom edges.
      EXPECT_LE(frame.x - area.x, 40);
      EXPECT_LE(area.y + area.height - (frame.y + frame.height), 40);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, MapSequence,
                         testing::Values("openbox", "metacity", "fvwm", "fluxbox"),
                         [](const auto& info) { return std::string(info.param); });

// The program and the manager started in the same moment, twenty times, each on a new
// server: the icon is viewable and managed within two seconds every time.
TEST(StartedWithTheManager, IconViewableWithinTwoSecondsEveryTime) {
  const char* manager = std::getenv("X11_TEST_TOGETHER_WM");
  std::string name = manager != nullptr ? manager : "openbox";
  int runs = std::getenv("X11_TEST_TOGETHER_RUNS") ? std::atoi(std::getenv("X11_TEST_TOGETHER_RUNS")) : 20;
  if (!installed(managerCommand(name)[0])) GTEST_SKIP() << name << " is not installed";
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    Desktop desktop(dirFor("together-" + std::to_string(run)));
    ASSERT_TRUE(desktop.startServer());
    auto start = Clock::now();
    desktop.startManager(name);
    desktop.startProgram();
    MapRecord record = watchIcon(desktop, start, 2000);
    ASSERT_NE(record.icon, 0u) << "run " << run << ": the icon was never mapped";
    EXPECT_GE(record.viewableMs, 0) << "run " << run << ": not viewable within 2 s";
    // Managed by the manager, not merely mapped before it took over.
    bool managed = false;
    for (int i = 0; i < 50 && !managed; ++i) {
      managed = hasWmState(desktop.display(), record.icon);
      if (!managed) usleep(20'000);
    }
    EXPECT_TRUE(managed) << "run " << run << ": no WM_STATE on the icon";
    times.push_back(record.viewableMs);
  }
  std::sort(times.begin(), times.end());
  if (!times.empty())
    std::printf("start to icon viewable with %s, %zu runs: median %.1f ms, worst %.1f ms\n",
                name.c_str(), times.size(), times[times.size() / 2], times.back());
}

// A manager replaced while the program runs (openbox --replace), then killed and another
// started in its place: each time the icon is viewable and managed again.
TEST(ManagerReplaced, IconViewableAgain) {
  if (!installed("openbox")) GTEST_SKIP() << "openbox is not installed";
  Desktop desktop(dirFor("replaced"));
  ASSERT_TRUE(desktop.startServer());
  desktop.startManager("openbox");
  ASSERT_TRUE(desktop.managerReady());
  auto start = Clock::now();
  desktop.startProgram();
  MapRecord record = watchIcon(desktop, start, 1500);
  ASSERT_NE(record.icon, 0u);
  Display* display = desktop.display();
  auto viewableAndManaged = [&] {
    for (int i = 0; i < 150; ++i) {
      if (viewable(display, record.icon) && hasWmState(display, record.icon)) return true;
      usleep(20'000);
    }
    return false;
  };
  ASSERT_TRUE(viewableAndManaged());

  pid_t old = desktop.manager();
  desktop.startManager("openbox", true);
  waitpid(old, nullptr, 0);  // the old one ends when it loses the selection
  EXPECT_TRUE(viewableAndManaged()) << "after openbox --replace";

  std::string next = installed("fluxbox") ? "fluxbox" : "openbox";
  stop(desktop.manager(), SIGKILL);
  usleep(200'000);
  desktop.startManager(next);
  ASSERT_TRUE(desktop.managerReady());
  EXPECT_TRUE(viewableAndManaged()) << "after the manager was killed and " << next << " started";
}

// The frame the manager gave the icon is kept on the root for later starts, which then
// map at once: whether kept from the first start, wrong for this manager (another theme)
// or kept for another manager, the icon ends at the place the first start gave it, mapped
// once at its size, and the root then holds the manager's own figure.
TEST(FrameKeptForLaterStarts, EveryStartEndsAtTheFirstStartsPlace) {
  if (!installed("openbox")) GTEST_SKIP() << "openbox is not installed";
  Desktop desktop(dirFor("kept-frame"));
  ASSERT_TRUE(desktop.startServer());
  desktop.startManager("openbox");
  ASSERT_TRUE(desktop.managerReady());
  Display* display = desktop.display();
  Atom kept = XInternAtom(display, "_HORLOGIX_ICON_FRAME", False);
  Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  auto readLongs = [&](Window window, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 16, False, type, &actual, &format,
                           &count, &after, &data) == Success && data != nullptr) {
      auto* v = reinterpret_cast<unsigned long*>(data);
      values.assign(v, v + count);
      XFree(data);
    }
    return values;
  };
  // The manager selection may be taken before the check window is published.
  std::vector<unsigned long> check;
  for (int i = 0; i < 250 && check.size() != 1; ++i) {
    check = readLongs(desktop.root(), checkAtom, XA_WINDOW);
    if (check.size() != 1) usleep(20'000);
  }
  ASSERT_EQ(check.size(), 1u) << "openbox set no _NET_SUPPORTING_WM_CHECK within 5 s";
  struct Case {
    const char* what;
    std::vector<long> planted;  // written on the root before the start; empty: left as it is
  };
  const Case cases[] = {
      {"first start: the manager is asked", {}},
      {"later start: the kept frame", {}},
      {"a wrong frame kept for this manager", {static_cast<long>(check[0]), 9, 9, 30, 9}},
      {"a frame kept for another manager", {static_cast<long>(check[0]) + 1, 9, 9, 30, 9}},
  };
  int firstX = -1, firstY = -1;
  std::vector<unsigned long> firstExtents;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.planted.empty()) {
      XChangeProperty(display, desktop.root(), kept, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(c.planted.data()), 5);
    }
    XSync(display, True);
    auto start = Clock::now();
    desktop.startProgram();
    MapRecord record = watchIcon(desktop, start, 1500);
    ASSERT_NE(record.icon, 0u) << "the icon was never mapped";
    EXPECT_EQ(record.maps, 1);
    for (auto [w, h] : record.sizesAfterMap) {
      EXPECT_EQ(w, 48) << "resized after its map";
      EXPECT_EQ(h, 52) << "resized after its map";
    }
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, record.icon, desktop.root(), 0, 0, &x, &y, &child);
    std::vector<unsigned long> extents =
        readLongs(record.icon, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    if (firstX < 0) {
      firstX = x;
      firstY = y;
      firstExtents = extents;
      ASSERT_EQ(firstExtents.size(), 4u) << "openbox gave the icon no _NET_FRAME_EXTENTS";
    }
    EXPECT_EQ(x, firstX);
    EXPECT_EQ(y, firstY);
    std::vector<unsigned long> expected = {check[0]};
    expected.insert(expected.end(), firstExtents.begin(), firstExtents.end());
    EXPECT_EQ(readLongs(desktop.root(), kept, XA_CARDINAL), expected)
        << "the root does not hold the manager's frame for its check window";
    desktop.stopProgram();
  }
}

}  // namespace

namespace {

// A panel or toolbar that appears after the icon (a manager started with the program)
// shrinks the work area: an icon at its default place moves to stay inside it; one at a
// recorded place stays where it was recorded.
TEST(WorkAreaChanged, IconAtItsDefaultPlaceFollowsIt) {
  if (!installed("openbox")) GTEST_SKIP() << "openbox is not installed";
  for (bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "recorded place 200,150" : "default place");
    Desktop desktop(dirFor(recorded ? "workarea-recorded" : "workarea-default"));
    ASSERT_TRUE(desktop.startServer());
    desktop.startManager("openbox");
    ASSERT_TRUE(desktop.managerReady());
    auto start = Clock::now();
    if (recorded) {
      desktop.startProgram({"[Icon]", "X=200", "Y=150"});
    } else {
      desktop.startProgram();
    }
    MapRecord record = watchIcon(desktop, start, 1500);
    ASSERT_NE(record.icon, 0u);
    Display* display = desktop.display();
    XRectangle before = outerRect(display, record.icon);
    const int height = DisplayHeight(display, 0) - 100;  // a 100-px panel at the bottom
    long area[4] = {0, 0, DisplayWidth(display, 0), height};
    XChangeProperty(display, desktop.root(), XInternAtom(display, "_NET_WORKAREA", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    XSync(display, False);
    XRectangle after = before;
    for (int i = 0; i < 100; ++i) {
      usleep(20'000);
      after = outerRect(display, record.icon);
      if (after.y != before.y) break;
    }
    if (recorded) {
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.y, before.y) << "a recorded place moved with the work area";
    } else {
      EXPECT_LE(after.y + after.height, height) << "the icon stayed below the new work area";
      EXPECT_LE(height - (after.y + after.height), 40) << "no longer at the bottom";
      EXPECT_EQ(after.x, before.x);
    }
  }
}

}  // namespace

namespace {

// The edges reserved by docks on the desktop (the root's children and theirs), as a
// panel-aware program would read them.
long reservedBottom(Display* display, Window root) {
  Atom partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
  long bottom = 0;
  auto look = [&](Window w) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, partial, 0, 12, False, XA_CARDINAL, &actual, &format, &count,
                           &after, &data) == Success && data != nullptr) {
      if (count >= 4 && viewable(display, w))
        bottom = std::max(bottom, static_cast<long>(reinterpret_cast<unsigned long*>(data)[3]));
      XFree(data);
    }
  };
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      look(children[i]);
      Window* inner = nullptr;
      unsigned int innerCount = 0;
      if (XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount)) {
        for (unsigned int j = 0; j < innerCount; ++j) look(inner[j]);
        if (inner) XFree(inner);
      }
    }
    if (children) XFree(children);
  }
  return bottom;
}

// Waits until the icon's frame ends above `bottom` (or, with `above` false, below it).
bool iconBottomSettles(Display* display, Window icon, int bottom, bool above, XRectangle* frame) {
  for (int i = 0; i < 150; ++i) {
    *frame = outerRect(display, icon);
    int end = frame->y + frame->height;
    if (above ? end <= bottom : end > bottom) return true;
    usleep(20'000);
  }
  return false;
}

// Without _NET_WORKAREA (no manager, i3, twm) the icon at its default place keeps clear
// of the edges docks reserve: a dock shown after the icon moves it up, a dock that goes
// lets it down again.
TEST(WorkAreaFromDocks, TheIconKeepsClearOfADockWithoutAManagersArea) {
  Desktop desktop(dirFor("docks"));
  ASSERT_TRUE(desktop.startServer());
  auto start = Clock::now();
  desktop.startProgram();
  MapRecord record = watchIcon(desktop, start, 1500);
  ASSERT_NE(record.icon, 0u);
  Display* display = desktop.display();
  const int height = DisplayHeight(display, 0);
  XRectangle frame = outerRect(display, record.icon);
  ASSERT_GT(frame.y + frame.height, height - 100) << "the icon should start at the bottom";

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  Window dock = XCreateWindow(display, desktop.root(), 0, height - 100, DisplayWidth(display, 0), 100, 0,
                              CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  long strut[12] = {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, DisplayWidth(display, 0) - 1};
  XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  XMapWindow(display, dock);
  XSync(display, False);
  EXPECT_TRUE(iconBottomSettles(display, record.icon, height - 100, true, &frame))
      << "the icon's frame ends at " << frame.y + frame.height << ", inside the dock's 100 px";
  EXPECT_GE(frame.y + frame.height, height - 100 - 40) << "no longer near the bottom";

  XUnmapWindow(display, dock);
  XSync(display, False);
  EXPECT_TRUE(iconBottomSettles(display, record.icon, height - 100, false, &frame))
      << "the icon stayed up after the dock went";
}

// A tiling manager started together with the program frames the icon after it was shown
// and moves it as it frames it (i3 by its title bar's height): the icon still ends up at
// its default place, fully on the screen and clear of i3bar.
TEST(WorkAreaFromDocks, I3StartedAfterTheIconLeavesItOnTheScreenAboveTheBar) {
  if (!installed("i3")) GTEST_SKIP() << "i3 is not installed (tools/setup-deps.sh installs i3-wm)";
  Desktop desktop(dirFor("i3-later"));
  ASSERT_TRUE(desktop.startServer());
  auto start = Clock::now();
  desktop.startProgram();
  MapRecord record = watchIcon(desktop, start, 1500);
  ASSERT_NE(record.icon, 0u);
  Display* display = desktop.display();
  desktop.startManager("i3");
  ASSERT_TRUE(desktop.managerReady());
  const int height = DisplayHeight(display, 0);
  long bar = 0;
  for (int i = 0; i < 150 && bar == 0; ++i) {
    bar = reservedBottom(display, desktop.root());
    if (bar == 0) usleep(20'000);
  }
  ASSERT_GT(bar, 0) << "i3bar did not reserve the bottom edge";
  XRectangle frame;
  EXPECT_TRUE(iconBottomSettles(display, record.icon, height - static_cast<int>(bar), true, &frame))
      << "the icon's frame ends at " << frame.y + frame.height << ", under a " << bar << "-px bar";
  usleep(300'000);  // what the manager does after the frame has settled
  frame = outerRect(display, record.icon);
  EXPECT_LE(frame.y + frame.height, height - bar);
  EXPECT_GE(frame.y, 0);
  EXPECT_LT(frame.x, 100) << "no longer at the left";
}

}  // namespace
