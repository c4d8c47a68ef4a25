// Window churn: the tick's cost and the heap in use after N windows of other programs
// have come, been active for one tick each and gone, against N = 0 in the same run.
// Both must stay the same whatever N is: handles and per-window records are given back.
// Counters: heap_kb_grown is the heap in use (mallinfo2) after the churn minus before it;
// windows_known is what the window manager still holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/core/process_end.h"
#include "platform/core/window_manager.h"
#include "platform/kernel/settings_directory.h"
#include "platform/win16.h"
#include "resources/program_resources.h"
#include "shell/shell.h"
#include "state/program_state.h"
#include "state/runtime_state.h"

namespace {

struct LeaveProgram {};

std::string churnSettingsDirectory() {
  static std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "horlogix-churn-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

long heapInUseBytes() { return static_cast<long>(mallinfo2().uordblks); }

void BM_TickAfterWindowsGone(benchmark::State& st) {
  const int gone = static_cast<int>(st.range(0));
  auto owned = std::make_unique<platform::HeadlessDesktop>();
  platform::HeadlessDesktop& desktop = *owned;
  platform::installBackend(std::move(owned));
  platform::setSettingsDirectory(churnSettingsDirectory());
  RegisterProgramResources();
  desktop.setInputHook([&] {
    platform::NativeWindow editor = desktop.addForeignWindow("Editor - notes.txt");
    desktop.activate(editor);
    SendMessage(state.mainWindow, WM_TIMER, 1, 0);
    const long heapBefore = heapInUseBytes();
    for (int i = 0; i < gone; ++i) {
      platform::NativeWindow w = desktop.addForeignWindow("Churn");
      desktop.activate(w);
      SendMessage(state.mainWindow, WM_TIMER, 1, 0);
      desktop.destroyForeign(w);
    }
    desktop.activate(editor);
    SendMessage(state.mainWindow, WM_TIMER, 1, 0);
    const long heapAfter = heapInUseBytes();
    std::uint64_t kb = 5120;
    for (auto _ : st) {
      desktop.setFreeMemoryKB(++kb & 0x3FFF);
      SendMessage(state.mainWindow, WM_TIMER, 1, 0);
    }
    st.counters["heap_kb_grown"] = static_cast<double>(heapAfter - heapBefore) / 1024.0;
    st.counters["windows_known"] = static_cast<double>(platform::windowManager().windows.size());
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
BENCHMARK(BM_TickAfterWindowsGone)->Arg(0)->Arg(10000);

}  // namespace
