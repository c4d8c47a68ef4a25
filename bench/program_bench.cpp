// The program's once-a-second work and its start-up on the simulated desktop, and the
// cost of dispatching one posted message, each next to a reference measured in the same
// run:
// - Tick: one WM_TIMER through the window procedure, the icon painted and the active
//   window's title decorated (memory changes every tick, so the title is rewritten each
//   time: the worst case). Floor: what any clock of this kind must pay each second,
//   reading the local time and /proc/meminfo once.
// - StartUp: WinMain up to the first wait in its message loop, settings file present.
// - Dispatch: PostMessage + GetMessage + DispatchMessage of one message.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "allocation_counter.h"
#include "platform/backend/headless/headless_desktop.h"
#include "platform/core/process_end.h"
#include "platform/kernel/settings_directory.h"
#include "platform/win16.h"
#include "resources/program_resources.h"
#include "shell/shell.h"
#include "state/program_state.h"
#include "state/runtime_state.h"

namespace {

struct LeaveProgram {};

std::string benchSettingsDirectory() {
  static std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "horlogix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

// Runs the program on a fresh simulated desktop and calls `body` the first time the
// program waits for input in its message loop; then leaves the program.
template <typename Body>
void withRunningProgram(Body body, platform::HeadlessDesktop** desktopOut = nullptr) {
  auto desktop = std::make_unique<platform::HeadlessDesktop>();
  platform::HeadlessDesktop* d = desktop.get();
  if (desktopOut) *desktopOut = d;
  platform::installBackend(std::move(desktop));
  platform::setSettingsDirectory(benchSettingsDirectory());
  RegisterProgramResources();
  d->setInputHook([&] {
    body(*d);
    throw LeaveProgram{};
  });
  ResetProgramState();
  char commandLine[] = "";
  try {
    WinMain(1, 0, commandLine, SW_SHOWNORMAL);
  } catch (const LeaveProgram&) {
  }
  platform::endProgramProcess();
}

void BM_TickFloor(benchmark::State& st) {
  char buffer[4096];
  for (auto _ : st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    benchmark::DoNotOptimize(local);
    int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_TickFloor);

void BM_Tick(benchmark::State& st) {
  withRunningProgram([&](platform::HeadlessDesktop& desktop) {
    platform::NativeWindow editor = desktop.addForeignWindow("Editor - notes.txt");
    desktop.activate(editor);
    SendMessage(state.mainWindow, WM_TIMER, 1, 0);  // adopts the editor
    std::uint64_t kb = 5120;
    long before = allocationCount();
    for (auto _ : st) {
      desktop.setFreeMemoryKB(++kb & 0x3FFF);
      SendMessage(state.mainWindow, WM_TIMER, 1, 0);
    }
    st.counters["allocs_per_tick"] = benchmark::Counter(
        static_cast<double>(allocationCount() - before) / static_cast<double>(st.iterations()));
  });
}
BENCHMARK(BM_Tick);

void BM_StartUp(benchmark::State& st) {
  // The first start writes the settings file; the measured ones find it.
  withRunningProgram([](platform::HeadlessDesktop&) {});
  for (auto _ : st) {
    withRunningProgram([](platform::HeadlessDesktop&) {});
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

LRESULT countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static long count = 0;
  if (message == WM_USER) {
    benchmark::DoNotOptimize(++count);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void BM_DispatchPostedMessage(benchmark::State& st) {
  platform::installBackend(std::make_unique<platform::HeadlessDesktop>());
  WNDCLASS wc;
  wc.lpfnWndProc = countingProcedure;
  wc.lpszClassName = "bench";
  RegisterClass(&wc);
  HWND w = CreateWindow("bench", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 1, nullptr);
  MSG msg;
  for (auto _ : st) {
    PostMessage(w, WM_USER, 0, 0);
    GetMessage(&msg, 0, 0, 0);
    DispatchMessage(&msg);
  }
  platform::endProgramProcess();
}
BENCHMARK(BM_DispatchPostedMessage);

}  // namespace
