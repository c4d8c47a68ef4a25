// The program as a citizen of the window manager, on the test desktop (Xvfb + openbox):
// its windows name its process, host and client leader, the launch's startup
// notification is ended once the icon is shown, and pings are answered within 100 ms,
// by the idle program, with a modal dialog open, and while the backend plays a sound
// that an ALSA device really takes ten seconds to consume.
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

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/x11/x11_backend.h"
#include "x11_test_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

unsigned long longProperty(Display* display, Window window, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0, value = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type,
                         &actual, &format, &count, &after, &data) == Success && data != nullptr) {
    if (count == 1) value = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
  }
  return value;
}

std::string textProperty(Display* display, Window window, const char* name) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                         AnyPropertyType, &actual, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

// A connection of the test that listens on the root as a window manager's helper would:
// the program's answers to pings and the startup-notification messages arrive here.
class Listener {
 public:
  Listener() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    root_ = DefaultRootWindow(display_);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~Listener() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }

  // Sends a ping to the window and waits for its answer on the root: the time it took,
  // or -1 when none came within a second.
  double ping(Window window, long stamp) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping_);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    auto start = Clock::now();
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    while (msSince(start) < 1000) {
      while (XPending(display_) > 0) {
        XEvent reply;
        XNextEvent(display_, &reply);
        if (reply.type == ClientMessage && reply.xclient.message_type == protocols_ &&
            reply.xclient.window == root_ && reply.xclient.data.l[1] == stamp &&
            static_cast<Window>(reply.xclient.data.l[2]) == window)
          return msSince(start);
      }
      usleep(500);
    }
    return -1;
  }

  // The startup-notification messages seen within `ms`, each whole.
  std::vector<std::string> startupMessages(int ms) {
    Atom begin = XInternAtom(display_, "_NET_STARTUP_INFO_BEGIN", False);
    Atom more = XInternAtom(display_, "_NET_STARTUP_INFO", False);
    std::vector<std::string> messages;
    std::string current;
    auto start = Clock::now();
    while (msSince(start) < ms) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != ClientMessage || event.xclient.format != 8) continue;
        if (event.xclient.message_type == begin) current.clear();
        if (event.xclient.message_type != begin && event.xclient.message_type != more) continue;
        const char* bytes = event.xclient.data.b;
        std::size_t length = strnlen(bytes, 20);
        current.append(bytes, length);
        if (length < 20) messages.push_back(current);
      }
      usleep(1000);
    }
    return messages;
  }

 private:
  Display* display_ = nullptr;
  Window root_ = 0;
  Atom protocols_ = 0;
  Atom ping_ = 0;
};

class ProgramCitizenTest : public testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  void startProgram(const std::string& startupId, pid_t* pid = nullptr) {
    const char* binary = std::getenv("HORLOGIX_BINARY");
    ASSERT_NE(binary, nullptr) << "HORLOGIX_BINARY names the program";
    home_ = testing::TempDir() + "citizen-" + std::to_string(getpid());
    mkdir(home_.c_str(), 0700);
    mkdir((home_ + "/run").c_str(), 0700);
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
    variables.push_back("XDG_CONFIG_HOME=" + home_);
    variables.push_back("XDG_RUNTIME_DIR=" + home_ + "/run");
    variables.push_back("DESKTOP_STARTUP_ID=" + startupId);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(binary), nullptr};
    ASSERT_EQ(posix_spawn(pid != nullptr ? pid : &pid_, binary, nullptr, nullptr, argv, envp.data()), 0);
  }

  static Window findWindow(const std::string& search) {
    for (int i = 0; i < 250; ++i) {
      std::string id = x11test::run("xdotool search --onlyvisible " + search + " 2>/dev/null | head -n1");
      if (!id.empty()) return std::stoul(id);
      usleep(20'000);
    }
    return 0;
  }

  pid_t pid_ = 0;
  std::string home_;
};

// One test for the whole start: the listener must be there before the program starts.
TEST_F(ProgramCitizenTest, NamesItselfEndsTheStartupNotificationAndAnswersPings) {
  Listener listener;
  ASSERT_NE(listener.display(), nullptr);
  Display* display = listener.display();
  const std::string startupId = "launcher/horlogix \"1\"_TIME42";
  startProgram(startupId);
  std::vector<std::string> messages = listener.startupMessages(1500);
  ASSERT_EQ(messages.size(), 1u) << "one startup-notification message once the icon is shown";
  EXPECT_EQ(messages[0], "remove: ID=\"launcher/horlogix \\\"1\\\"_TIME42\"");

  Window icon = findWindow("--class '^Horlogix$'");
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(longProperty(display, icon, "_NET_WM_PID", XA_CARDINAL), static_cast<unsigned long>(pid_));
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(textProperty(display, icon, "WM_CLIENT_MACHINE"), host);
  EXPECT_EQ(textProperty(display, icon, "_NET_STARTUP_ID"), startupId);
  Window leader = longProperty(display, icon, "WM_CLIENT_LEADER", XA_WINDOW);
  ASSERT_NE(leader, 0u);
  EXPECT_EQ(longProperty(display, leader, "WM_CLIENT_LEADER", XA_WINDOW), leader);
  EXPECT_EQ(longProperty(display, leader, "_NET_WM_PID", XA_CARDINAL), static_cast<unsigned long>(pid_));
  XWMHints* hints = XGetWMHints(display, icon);
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE(hints->flags & WindowGroupHint);
  EXPECT_EQ(hints->window_group, leader);
  XFree(hints);
  Atom* protocols = nullptr;
  int count = 0;
  bool offersPing = false;
  if (XGetWMProtocols(display, icon, &protocols, &count)) {
    for (int i = 0; i < count; ++i)
      offersPing = offersPing || protocols[i] == XInternAtom(display, "_NET_WM_PING", False);
    XFree(protocols);
  }
  EXPECT_TRUE(offersPing);
  EXPECT_NE(x11test::run("xdotool search --pid " + std::to_string(pid_)), "")
      << "xdotool finds the program's windows by its process";

  for (long stamp = 1; stamp <= 5; ++stamp) {
    double ms = listener.ping(icon, stamp);
    EXPECT_GE(ms, 0) << "ping " << stamp << " to the idle icon not answered";
    EXPECT_LT(ms, 100) << "ping " << stamp;
  }

  // A later start ends at once, without a window of its own: its launch is ended too.
  pid_t second = 0;
  startProgram("second-start", &second);
  EXPECT_EQ(listener.startupMessages(1500), std::vector<std::string>{"remove: ID=second-start"});
  int status = -1;
  EXPECT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Settings opens on a left click on the icon and is modal: its pings are answered.
  x11test::run("xdotool mousemove --window " + std::to_string(icon) + " 24 20 click 1");
  Window settings = findWindow("--name 'Settings\\.\\.\\.$'");
  ASSERT_NE(settings, 0u) << "the Settings dialog did not open";
  EXPECT_EQ(longProperty(display, settings, "_NET_WM_PID", XA_CARDINAL), static_cast<unsigned long>(pid_));
  EXPECT_EQ(longProperty(display, settings, "WM_CLIENT_LEADER", XA_WINDOW), leader);
  for (long stamp = 10; stamp <= 14; ++stamp) {
    double ms = listener.ping(settings, stamp);
    EXPECT_GE(ms, 0) << "ping " << stamp << " to the modal dialog not answered";
    EXPECT_LT(ms, 100) << "ping " << stamp;
  }
}

// The backend playing a ten-second sound on an ALSA device that takes it in real time:
// the file plugin writes into a pipe that the test drains at the sound's own rate, so
// each write waits as a sound card would. Pings sent meanwhile are all answered fast.
TEST(PlaybackCitizenTest, PingsAnsweredDuringATenSecondPlayback) {
  std::string dir = testing::TempDir() + "citizen-sound-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  std::string fifo = dir + "/device";
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string config = dir + "/asound.conf";
  std::ofstream(config) << "pcm.!default { type file slave.pcm \"null\" file \"" << fifo
                        << "\" format \"raw\" }\n";
  setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + config).c_str(), 1);

  auto backend = platform::X11Backend::open(nullptr, [](platform::NativeWindow, UINT, WPARAM, LPARAM) {});
  ASSERT_NE(backend, nullptr);
  platform::NativeWindow icon = backend->createWindow(platform::WindowKind::Icon, 48, 52);
  backend->moveWindow(icon, 400, 300);
  backend->setVisible(icon, true);
  for (int i = 0; i < 100 && !backend->isShown(icon); ++i)
    backend->waitForInput(backend->nowMs() + 20);
  ASSERT_TRUE(backend->isShown(icon));

  constexpr int kRate = 44100, kChannels = 2, kSeconds = 10;
  constexpr std::size_t kBytesPerSecond = kRate * kChannels * 2;
  platform::PcmSound sound;
  sound.rate = kRate;
  sound.channels = kChannels;
  sound.samples.assign(static_cast<std::size_t>(kRate) * kChannels * kSeconds, 1000);

  // The "sound card": reads the pipe at the sound's rate.
  std::atomic<std::size_t> consumed{0};
  std::thread device([&] {
    int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    auto start = Clock::now();
    std::vector<char> buffer(kBytesPerSecond / 100);
    for (;;) {
      double due = static_cast<double>(consumed.load()) * 1000.0 / kBytesPerSecond;
      double ahead = due - msSince(start);
      if (ahead > 0) usleep(static_cast<useconds_t>(ahead * 1000));
      ssize_t got = read(fd, buffer.data(), buffer.size());
      if (got <= 0) break;
      consumed += static_cast<std::size_t>(got);
    }
    close(fd);
  });
  std::atomic<bool> playing{true};
  auto start = Clock::now();
  struct Ping {
    double sentMs;
    double answerMs;
  };
  std::vector<Ping> pings;
  std::thread pinger([&] {
    Listener listener;
    if (listener.display() == nullptr) return;
    usleep(300'000);
    for (long stamp = 100; playing; ++stamp) {
      double sent = msSince(start);
      pings.push_back({sent, listener.ping(static_cast<Window>(icon), stamp)});
      usleep(150'000);
    }
  });
  bool played = backend->playSound("ten seconds", sound);
  double playedMs = msSince(start);
  playing = false;
  // A ping sent as the playback ended is answered by the loop, as at any other time.
  while (msSince(start) < playedMs + 1200) backend->waitForInput(backend->nowMs() + 50);
  pinger.join();
  device.join();
  // Judged: the pings sent while the sound played, long enough before its end.
  std::vector<double> answers;
  for (const Ping& ping : pings) {
    if (ping.sentMs + 100 < playedMs) answers.push_back(ping.answerMs);
  }
  EXPECT_TRUE(played);
  EXPECT_EQ(consumed.load(), sound.samples.size() * 2) << "every frame reached the device";
  EXPECT_GE(playedMs, 9000) << "the playback did not wait for the device";
  ASSERT_GE(answers.size(), 40u);
  double worst = 0;
  for (double ms : answers) {
    if (ms < 0) { worst = 1e9; break; }
    worst = std::max(worst, ms);
  }
  EXPECT_LT(worst, 100) << answers.size() << " pings during " << playedMs << " ms of playback";
  std::printf("%zu pings during %.0f ms of playback, slowest answer %.1f ms\n", answers.size(),
              playedMs, worst);
  backend->destroyWindow(icon);
}

}  // namespace
