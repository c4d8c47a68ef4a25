// The program itself on a real server with a real window manager (run-x11-tests.sh
// starts Xvfb and openbox), and real xterms as other programs' windows: every road out
// of the program that it can act on ends it cleanly, and what a killed instance left on
// another window is given back by the next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "x11_test_support.h"

extern char** environ;

namespace {

using x11test::run;
using x11test::waitForWindowNamed;

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (condition()) return true;
    usleep(20'000);
  }
  return condition();
}

std::string hex(unsigned long window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// The title as the window manager reads it (xterm uses WM_NAME alone).
std::string titleOf(unsigned long window) {
  std::string line = run("xprop -id " + hex(window) + " WM_NAME");
  std::size_t quote = line.find('"');
  return quote == std::string::npos ? "" : line.substr(quote + 1, line.size() - quote - 2);
}

bool hasRecord(unsigned long window) {
  return run("xprop -id " + hex(window) + " _HORLOGIX_WRITTEN_TITLE").find("not found") ==
         std::string::npos;
}

// "10:00 - notes.txt": one time in front of the title, no more.
bool decoratedOnce(const std::string& title, const std::string& own) {
  std::size_t colon = title.find(':');
  if (colon < 1 || colon > 2) return false;  // npos too
  auto digits = [&](std::size_t from, std::size_t count) {
    if (from + count > title.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
      if (title[i] < '0' || title[i] > '9') return false;
    return true;
  };
  return digits(0, colon) && digits(colon + 1, 2) && title.substr(colon + 3) == " - " + own;
}

class ProgramTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    notes_ = startXterm("notes.txt", &notesPid_);
    other_ = startXterm("other.txt", &otherPid_);
  }

  static void TearDownTestSuite() {
    for (pid_t pid : {notesPid_, otherPid_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

  void SetUp() override {
    ASSERT_NE(notes_, 0u);
    ASSERT_NE(other_, 0u);
    // Short, so that the instance's socket path under it stays within sun_path's 108 bytes
    // however deep the temporary directory is.
    static int count = 0;
    home_ = testing::TempDir() + "p" + std::to_string(++count);
    mkdir(home_.c_str(), 0700);
    mkdir((home_ + "/run").c_str(), 0700);
    // Each test starts from xterms with their own titles and no record of ours.
    for (auto [window, title] : {std::pair{notes_, "notes.txt"}, std::pair{other_, "other.txt"}}) {
      run("xprop -id " + hex(window) + " -f WM_NAME 8s -set WM_NAME " + title);
      for (const char* property :
           {"_HORLOGIX_OWN_NET_WM_NAME", "_HORLOGIX_OWN_WM_NAME", "_HORLOGIX_WRITTEN_TITLE"})
        run("xprop -id " + hex(window) + " -remove " + property);
    }
    activate(notes_);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  static unsigned long startXterm(const char* title, pid_t* pid) {
    char* argv[] = {const_cast<char*>("xterm"), const_cast<char*>("-T"), const_cast<char*>(title),
                    const_cast<char*>("-e"), const_cast<char*>("sleep"), const_cast<char*>("600"),
                    nullptr};
    if (posix_spawnp(pid, "xterm", nullptr, nullptr, argv, environ) != 0) return 0;
    unsigned long window = waitForWindowNamed(std::string("^") + title + "$");
    if (window == 0) return 0;
    waitFor([&] { return run("xprop -id " + hex(window) + " WM_STATE").find("Normal") != std::string::npos; });
    return window;
  }

  static void activate(unsigned long window) {
    run("xdotool windowactivate --sync " + std::to_string(window));
    waitFor([&] { return run("xprop -root _NET_ACTIVE_WINDOW").find(hex(window)) != std::string::npos; });
  }

  void startProgram() {
    const char* binary = std::getenv("HORLOGIX_BINARY");
    ASSERT_NE(binary, nullptr) << "HORLOGIX_BINARY names the program";
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
    variables.push_back("XDG_CONFIG_HOME=" + home_);
    variables.push_back("XDG_RUNTIME_DIR=" + home_ + "/run");
    // Under LeakSanitizer: a leak of fontconfig's own at exit is not the program's.
    if (const char* suppressions = std::getenv("FONTCONFIG_LEAK_SUPPRESSIONS"))
      variables.push_back(std::string("LSAN_OPTIONS=suppressions=") + suppressions);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(binary), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, binary, nullptr, nullptr, argv, envp.data()), 0);
  }

  unsigned long icon() {
    std::string id = run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null | head -n1");
    return id.empty() ? 0 : std::stoul(id);
  }

  // The exit status once the program has ended, -1 if it has not within the time.
  int exitStatus() {
    int status = 0;
    if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string settingsFile() const { return home_ + "/horlogix.ini"; }

  static inline unsigned long notes_ = 0;
  static inline unsigned long other_ = 0;
  static inline pid_t notesPid_ = 0;
  static inline pid_t otherPid_ = 0;
  std::string home_;
  pid_t pid_ = 0;
};

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

TEST_F(ProgramTest, EndSignalsAndTheManagersCloseRequestEndItAsItsMenusCloseWould) {
  struct Road {
    const char* name;
    std::function<void(pid_t, unsigned long)> end;
  };
  const Road roads[] = {
      {"SIGTERM", [](pid_t pid, unsigned long) { kill(pid, SIGTERM); }},
      {"SIGINT", [](pid_t pid, unsigned long) { kill(pid, SIGINT); }},
      {"SIGHUP", [](pid_t pid, unsigned long) { kill(pid, SIGHUP); }},
      {"the window manager's close request", [](pid_t, unsigned long icon) {
         run("wmctrl -i -c " + hex(icon));
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    startProgram();
    ASSERT_TRUE(waitFor([&] { return icon() != 0 && decoratedOnce(titleOf(notes_), "notes.txt"); }))
        << titleOf(notes_);
    // The settings are written at the end, as a close writes them.
    ASSERT_EQ(unlink(settingsFile().c_str()), 0);
    road.end(pid_, icon());
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(exists(settingsFile()));
    // Its own title back, exactly as it was, and no record of ours left.
    EXPECT_EQ(titleOf(notes_), "notes.txt");
    EXPECT_FALSE(hasRecord(notes_));
    EXPECT_EQ(run("xprop -id " + hex(notes_) + " _NET_WM_NAME"), "_NET_WM_NAME:  not found.");
    ASSERT_TRUE(waitFor([&] { return icon() == 0; }));
  }
}

TEST_F(ProgramTest, AKilledInstancesDecorationIsGivenBackByTheNextStart) {
  startProgram();
  ASSERT_TRUE(waitFor([&] { return icon() != 0 && decoratedOnce(titleOf(notes_), "notes.txt"); }))
      << titleOf(notes_);
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
  EXPECT_TRUE(decoratedOnce(titleOf(notes_), "notes.txt")) << "nothing could give it back";
  EXPECT_TRUE(hasRecord(notes_));

  // The new start decorates it once, and gives it its own title when another is active.
  startProgram();
  ASSERT_TRUE(waitFor([&] { return icon() != 0; }));
  usleep(1'500'000);  // a tick or two
  EXPECT_TRUE(decoratedOnce(titleOf(notes_), "notes.txt")) << titleOf(notes_);
  activate(other_);
  EXPECT_TRUE(waitFor([&] { return titleOf(notes_) == "notes.txt"; })) << titleOf(notes_);
  EXPECT_FALSE(hasRecord(notes_));
  EXPECT_EQ(run("xprop -id " + hex(notes_) + " _NET_WM_NAME"), "_NET_WM_NAME:  not found.")
      << "it gets back exactly the properties it had";
  EXPECT_TRUE(waitFor([&] { return decoratedOnce(titleOf(other_), "other.txt"); }));

  // A window that retitled itself while the killed instance's decoration was on keeps
  // its new title.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
  run("xprop -id " + hex(other_) + " -f WM_NAME 8s -set WM_NAME 'other.txt - saved'");
  activate(notes_);
  startProgram();
  ASSERT_TRUE(waitFor([&] { return icon() != 0 && decoratedOnce(titleOf(notes_), "notes.txt"); }));
  EXPECT_EQ(titleOf(other_), "other.txt - saved");
  EXPECT_FALSE(hasRecord(other_));
  run("xprop -id " + hex(other_) + " -f WM_NAME 8s -set WM_NAME 'other.txt'");
}

// The wake-ups a process has made so far: its threads' voluntary context switches.
long wakeups(pid_t pid) {
  return std::stol(run("cat /proc/" + std::to_string(pid) +
                       "/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'"));
}

TEST_F(ProgramTest, OtherWindowsPropertyChangesDoNotWakeItAndAreTakenAtTheTick) {
  startProgram();
  ASSERT_TRUE(waitFor([&] { return icon() != 0 && decoratedOnce(titleOf(notes_), "notes.txt"); }))
      << titleOf(notes_);
  usleep(2'500'000);  // settled into its once-a-second rhythm
  // The manager's answer to a title write, as openbox gives it, twenty times over: each
  // one heard as it comes would wake the program once more.
  long before = wakeups(pid_);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (int i = 0; i < 20; ++i) {
    run("xprop -id " + hex(notes_) + " -f _NET_WM_VISIBLE_NAME 8u -set _NET_WM_VISIBLE_NAME 'v" +
        std::to_string(i) + "'");
    usleep(100'000);
  }
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  long woken = wakeups(pid_) - before;
  long seconds = end.tv_sec - start.tv_sec + 1;
  // A tick a second, a minute change among them (its writes), and a little room.
  EXPECT_LE(woken, seconds + 4) << "woken " << woken << " times in about " << seconds
                                << " s while another window's property changed 20 times";
  // The window's own retitle, made between two ticks, is taken over at the next.
  run("xprop -id " + hex(notes_) + " -f WM_NAME 8s -set WM_NAME 'vi notes.txt'");
  EXPECT_TRUE(waitFor([&] { return decoratedOnce(titleOf(notes_), "vi notes.txt"); }, 2500))
      << titleOf(notes_);
  run("xprop -id " + hex(notes_) + " -remove _NET_WM_VISIBLE_NAME");
  kill(pid_, SIGTERM);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(titleOf(notes_), "vi notes.txt");
  EXPECT_FALSE(hasRecord(notes_));
}

}  // namespace
