// Instances are processes: each test forks a first instance that joins a session on a
// simulated desktop, registers the class and runs its message loop, answering the test's
// questions over a pipe; the test process itself is the later instance.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/core/window_manager.h"
#include "platform/session/session.h"
#include "platform/win16.h"

namespace {

namespace session = platform::session;

constexpr const char* kClassName = "Session Test Class";

std::vector<std::string> gReceived;  // in the first instance: private messages and WM_CLOSE

// The first instance's desktop, counting the requests to bring its dialogs to the front.
class FrontCountingDesktop : public platform::HeadlessDesktop {
 public:
  void bringDialogsToFront() override { ++fronts; }
  int fronts = 0;
};

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER || message == WM_CLOSE) {
    gReceived.push_back(std::to_string(message) + ":" + std::to_string(wParam) + ":" +
                        std::to_string(lParam));
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void registerTestClass() {
  WNDCLASS wc;
  wc.lpfnWndProc = recordingProcedure;
  wc.cbClsExtra = 4;
  wc.lpszClassName = kClassName;
  ASSERT_NE(RegisterClass(&wc), 0);
}

HWND makeWindow() {
  return CreateWindow(kClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 130, 0, 0, 1, nullptr);
}

void writeLine(int fd, const std::string& text) {
  std::string line = text + "\n";
  [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
}

std::string readLine(int fd, int timeoutMs = 5000) {
  std::string line;
  char c = 0;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || read(fd, &c, 1) != 1) return "<no answer>";
    if (c == '\n') return line;
    line += c;
  }
}

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    static int count = 0;
    directory_ = testing::TempDir() + "session-" + std::to_string(getpid()) + "-" +
                 std::to_string(++count);
    std::filesystem::remove_all(directory_);
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
    options_.desktopName = "test-" + std::to_string(getpid()) + "-" + std::to_string(count);
    options_.runtimeDirectory = directory_;
    installDesktop();
  }

  void TearDown() override {
    session::leave();
    if (firstPid_ > 0) {
      kill(firstPid_, SIGKILL);
      waitpid(firstPid_, nullptr, 0);
    }
    std::filesystem::remove_all(directory_);
  }

  void installDesktop() { platform::installBackend(std::make_unique<platform::HeadlessDesktop>()); }

  HINSTANCE join() {
    std::string problem;
    HINSTANCE previous = session::join(options_, &problem);
    EXPECT_EQ(problem, "");
    return previous;
  }

  // Forks the first instance; returns its window's handle.
  HWND startFirst() {
    int down[2], up[2];
    EXPECT_EQ(pipe(down), 0);
    EXPECT_EQ(pipe(up), 0);
    firstPid_ = fork();
    if (firstPid_ == 0) {
      close(down[1]);
      close(up[0]);
      runFirst(down[0], up[1]);
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    toFirst_ = down[1];
    fromFirst_ = up[0];
    std::string ready = readLine(fromFirst_);
    EXPECT_EQ(ready.rfind("ready ", 0), 0u) << ready;
    return static_cast<HWND>(std::atoi(ready.c_str() + 6));
  }

  std::string ask(const std::string& question) {
    writeLine(toFirst_, question);
    return readLine(fromFirst_);
  }

  void killFirst() {
    kill(firstPid_, SIGKILL);
    waitpid(firstPid_, nullptr, 0);
    firstPid_ = -1;
  }

  // The first instance: its loop waits on the session's socket and on the test's pipe.
  void runFirst(int commands, int answers) {
    auto desktop = std::make_unique<FrontCountingDesktop>();
    FrontCountingDesktop* d = desktop.get();
    platform::installBackend(std::move(desktop));
    std::string problem;
    if (session::join(options_, &problem) != 0 || !problem.empty()) {
      writeLine(answers, "not first: " + problem);
      return;
    }
    registerTestClass();
    HWND window = makeWindow();
    SetClassWord(window, 0, window);
    d->setInputHook([&] {
      pollfd fds[2] = {{commands, POLLIN, 0}, {session::channelDescriptor(), POLLIN, 0}};
      poll(fds, 2, -1);
      // What other instances sent is taken in before the test's next question is answered.
      if (fds[1].revents & POLLIN) return;
      if (!(fds[0].revents & (POLLIN | POLLHUP))) return;
      std::string command = readLine(commands);
      if (command.rfind("word ", 0) == 0) {
        writeLine(answers, std::to_string(GetClassWord(window, std::atoi(command.c_str() + 5))));
      } else if (command == "dialog") {
        session::noteDialogShown();
        writeLine(answers, "shown");
      } else if (command == "busy") {
        writeLine(answers, "busy");
        sleep(1);  // its queue is not read meanwhile
      } else if (command == "fronts") {
        writeLine(answers, std::to_string(d->fronts));
      } else if (command == "received") {
        std::string all;
        for (const std::string& r : gReceived) all += (all.empty() ? "" : " ") + r;
        writeLine(answers, all.empty() ? "nothing" : all);
      } else {
        _exit(0);
      }
    });
    writeLine(answers, "ready " + std::to_string(window));
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
  }

  std::string directory_;
  session::JoinOptions options_;
  pid_t firstPid_ = -1;
  int toFirst_ = -1;
  int fromFirst_ = -1;
};

TEST_F(SessionTest, APreviousInstanceExistsExactlyWhileTheFirstLives) {
  EXPECT_EQ(join(), 0);  // alone: first
  session::leave();
  startFirst();
  EXPECT_EQ(join(), 1);
  session::leave();
  EXPECT_EQ(join(), 1);  // asking again changes nothing
  session::leave();
  killFirst();  // kill -9 leaves no stale claim
  EXPECT_EQ(join(), 0);
}

TEST_F(SessionTest, ALaterInstanceSharesTheClassItsWordsAndHandles) {
  HWND firstWindow = startFirst();
  EXPECT_EQ(join(), 1);
  // Registered only by the first instance, the class still makes windows here.
  HWND own = makeWindow();
  ASSERT_NE(own, 0);
  EXPECT_NE(own, firstWindow);
  EXPECT_GE(own, 1024) << "the first instance's handles are 1..1023";
  EXPECT_LT(firstWindow, 1024);
  EXPECT_EQ(GetClassWord(own, 0), firstWindow);
  EXPECT_EQ(SetClassWord(own, 2, 7), 0);
  EXPECT_EQ(ask("word 2"), "7");
  // A new first instance starts with the words at zero.
  DestroyWindow(own);
  killFirst();
  session::leave();
  installDesktop();
  EXPECT_EQ(join(), 0);
  registerTestClass();
  HWND mine = makeWindow();
  EXPECT_EQ(GetClassWord(mine, 0), 0);
  EXPECT_EQ(GetClassWord(mine, 2), 0);
}

TEST_F(SessionTest, OnlyWellFormedPrivateMessagesFromTheSameUserAreDelivered) {
  HWND firstWindow = startFirst();
  EXPECT_EQ(join(), 1);
  EXPECT_TRUE(PostMessage(firstWindow, 7000, 0, 0));

  // Forged datagrams straight to the first instance's socket.
  int forger = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = session::channelPathOf(directory_, session::token(), firstPid_);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  auto send = [&](const void* bytes, std::size_t size) {
    EXPECT_EQ(sendto(forger, bytes, size, 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
              static_cast<ssize_t>(size));
  };
  auto wire = [&](UINT message, HWND window) {
    session::WireMessage m{};
    std::memcpy(m.magic, "HLGX", 4);
    m.version = session::kWireVersion;
    m.window = window;
    m.message = message;
    return m;
  };
  session::WireMessage m = wire(WM_CLOSE, firstWindow);  // a system message
  send(&m, sizeof m);
  m = wire(7000, 0x3333);  // no such window
  send(&m, sizeof m);
  m = wire(7000, firstWindow);
  m.version = 2;
  send(&m, sizeof m);
  m = wire(7000, firstWindow);
  m.magic[0] = 'X';
  send(&m, sizeof m);
  m = wire(7000, firstWindow);
  send(&m, sizeof m - 1);  // cut short
  char longer[sizeof m + 8] = {};
  std::memcpy(longer, &m, sizeof m);
  send(longer, sizeof longer);
  send("", 0);
  // Well formed, private and from this user: that one counts as the program's own.
  m = wire(7001, firstWindow);
  m.wParam = 3;
  m.lParam = -5;
  send(&m, sizeof m);
  close(forger);
  // Another user (possible to stage only as root): a socket connected first, then the
  // sender becomes someone else, so the kernel's credentials name the other user.
  if (getuid() == 0) {
    pid_t other = fork();
    if (other == 0) {
      int s = socket(AF_UNIX, SOCK_DGRAM, 0);
      if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
      if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
      session::WireMessage theirs = wire(7002, firstWindow);
      _exit(::send(s, &theirs, sizeof theirs, 0) == sizeof theirs ? 0 : 4);
    }
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's message was not sent";
  }

  EXPECT_EQ(ask("received"), "7000:0:0 7001:3:-5");
}

TEST_F(SessionTest, AMessageToAnEndedInstanceIsLostWithoutHarm) {
  HWND firstWindow = startFirst();
  EXPECT_EQ(join(), 1);
  killFirst();
  EXPECT_FALSE(PostMessage(firstWindow, 7000, 0, 0));
  // Nor does it come back to this instance's own queue.
  EXPECT_EQ(session::receivePosted(platform::windowManager().queue), 0);
  EXPECT_TRUE(platform::windowManager().queue.empty());
}

TEST_F(SessionTest, ALaterInstanceLeavesNoWordSetBehindIt) {
  HWND firstWindow = startFirst();
  EXPECT_EQ(join(), 1);
  HWND own = makeWindow();
  ASSERT_NE(own, 0);
  EXPECT_EQ(GetClassWord(own, 0), firstWindow);
  SetClassWord(own, 2, 1);  // the guard of the Settings dialog, taken
  EXPECT_EQ(ask("word 2"), "1");
  // It leaves without freeing it (its window is gone first, as after an end signal).
  DestroyWindow(own);
  session::leave();
  EXPECT_EQ(ask("word 2"), "0");
  EXPECT_EQ(ask("word 0"), std::to_string(firstWindow)) << "the first instance's own word stays";
}

TEST_F(SessionTest, ALaterStartThatShowsNothingBringsTheFirstsDialogToTheFront) {
  startFirst();
  // No dialog shown there: nothing is asked of it.
  EXPECT_EQ(join(), 1);
  session::leave();
  EXPECT_EQ(ask("fronts"), "0");
  EXPECT_EQ(ask("dialog"), "shown");
  EXPECT_EQ(join(), 1);
  session::leave();
  EXPECT_EQ(ask("fronts"), "1");
  // A burst of starts while it does not read its queue asks once: the queue (ten
  // datagrams) never fills with requests.
  EXPECT_EQ(ask("busy"), "busy");
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(join(), 1);
    session::leave();
  }
  EXPECT_EQ(ask("fronts"), "2");
  // Once it has taken the request, the next start asks again.
  EXPECT_EQ(join(), 1);
  session::leave();
  EXPECT_EQ(ask("fronts"), "3");
  // A later instance that showed a dialog of its own asks nothing when it ends.
  EXPECT_EQ(join(), 1);
  session::noteDialogShown();
  session::noteDialogEnded();
  session::leave();
  EXPECT_EQ(ask("fronts"), "3");
}

}  // namespace
