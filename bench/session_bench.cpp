// A message posted from one instance to another until the other has dispatched it, with
// a real second process: the first instance runs its message loop on the simulated
// desktop, waiting on its session socket as the desktop's wait does, and answers each
// dispatched message with one byte on a pipe. The reference is the same round trip made
// of two pipe writes and reads between the same processes, so the ratio is what the
// session adds to the bare trip through the kernel.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/session/session.h"
#include "platform/win16.h"

namespace {

int gAnswer = -1;

LRESULT answeringProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 7000) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(gAnswer, &byte, 1);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

struct TwoInstances {
  std::string directory;
  platform::session::JoinOptions options;
  pid_t first = -1;
  int toFirst = -1;    // the reference's pipe
  int fromFirst = -1;  // answers, for both
  HWND firstWindow = 0;

  TwoInstances() {
    directory = (std::filesystem::temp_directory_path() /
                 ("horlogix-bench-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(directory);
    mkdir(directory.c_str(), 0700);
    options.desktopName = "bench-" + std::to_string(getpid());
    options.runtimeDirectory = directory;
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) std::abort();
    first = fork();
    if (first == 0) {
      close(down[1]);
      close(up[0]);
      runFirst(down[0], up[1]);
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    toFirst = down[1];
    fromFirst = up[0];
    if (read(fromFirst, &firstWindow, sizeof firstWindow) != sizeof firstWindow) std::abort();
    platform::installBackend(std::make_unique<platform::HeadlessDesktop>());
    std::string problem;
    if (platform::session::join(options, &problem) != 1) std::abort();
  }

  ~TwoInstances() {
    platform::session::leave();
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    std::filesystem::remove_all(directory);
  }

  void runFirst(int commands, int answers) {
    auto desktop = std::make_unique<platform::HeadlessDesktop>();
    platform::HeadlessDesktop* d = desktop.get();
    platform::installBackend(std::move(desktop));
    std::string problem;
    if (platform::session::join(options, &problem) != 0) _exit(1);
    gAnswer = answers;
    WNDCLASS wc;
    wc.lpfnWndProc = answeringProcedure;
    wc.cbClsExtra = 4;
    wc.lpszClassName = "Bench Class";
    RegisterClass(&wc);
    HWND window = CreateWindow("Bench Class", "", 0, 0, 0, 10, 10, 0, 0, 1, nullptr);
    // The reference's echo and the session's socket, both waited on as a desktop waits.
    d->setInputHook([&] {
      pollfd fds[2] = {{commands, POLLIN, 0}, {platform::session::channelDescriptor(), POLLIN, 0}};
      poll(fds, 2, -1);
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        char byte = 0;
        if (read(commands, &byte, 1) != 1) _exit(0);
        [[maybe_unused]] ssize_t n = write(answers, &byte, 1);
      }
    });
    [[maybe_unused]] ssize_t n = write(answers, &window, sizeof window);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
  }
};

TwoInstances& instances() {
  static TwoInstances both;
  return both;
}

void BM_PostToAnotherInstanceUntilDispatched(benchmark::State& state) {
  TwoInstances& both = instances();
  char byte = 0;
  for (auto _ : state) {
    PostMessage(both.firstWindow, 7000, 0, 0);
    if (read(both.fromFirst, &byte, 1) != 1) state.SkipWithError("the first instance died");
  }
}
BENCHMARK(BM_PostToAnotherInstanceUntilDispatched);

void BM_ReferencePipeRoundTrip(benchmark::State& state) {
  TwoInstances& both = instances();
  char byte = 0;
  for (auto _ : state) {
    if (write(both.toFirst, &byte, 1) != 1 || read(both.fromFirst, &byte, 1) != 1) {
      state.SkipWithError("the first instance died");
    }
  }
}
BENCHMARK(BM_ReferencePipeRoundTrip);

}  // namespace
