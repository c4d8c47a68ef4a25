// The program's Settings dialog (56 controls) on the simulated desktop:
// - SettingsDialogOpen: RunSettingsDialog until its loop is idle, every control painted
//   and the dialog presented, then ended. Compare with BM_DialogOpen (15 controls) and
//   BM_DialogOpenReference_MessageBox of the dialog manager's benchmarks, same run.
// - SettingsHourKeystroke: one digit typed into the hour field: the field, EN_CHANGE to
//   SETTINGSMSGPROC, the hour check with its write-back (which re-enters the procedure)
//   and the three buttons it sets, the repaint and the present. Compare with
//   BM_EditKeystroke (a field whose dialog procedure does nothing).
#include <benchmark/benchmark.h>

#include "dialogs/settings_dialog.h"
#include "platform/backend/headless/headless_desktop.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/win16.h"
#include "resources/program_resources.h"
#include "resources/settings_ids.h"
#include "state/program_state.h"

namespace {

platform::HeadlessDesktop* freshProgramDesktop() {
  auto desktop = std::make_unique<platform::HeadlessDesktop>();
  platform::HeadlessDesktop* d = desktop.get();
  platform::installBackend(std::move(desktop));
  RegisterProgramResources();
  ResetProgramState();
  return d;
}

void BM_SettingsDialogOpen(benchmark::State& state) {
  platform::HeadlessDesktop* d = freshProgramDesktop();
  d->setInputHook([] {
    HWND dialog = platform::openDialogWindows().back();
    EndDialog(dialog, 0);
    PostMessage(dialog, WM_NULL, 0, 0);
  });
  for (auto _ : state) benchmark::DoNotOptimize(RunSettingsDialog(0));
}
BENCHMARK(BM_SettingsDialogOpen)->Unit(benchmark::kMicrosecond);

void BM_SettingsHourKeystroke(benchmark::State& state) {
  platform::HeadlessDesktop* d = freshProgramDesktop();
  bool cleaned = false;
  d->setInputHook([&] {
    HWND dialog = platform::openDialogWindows().back();
    platform::focusAsTab(GetDlgItem(dialog, IDC_ALARM_HOUR));
    for (auto _ : state) {
      PostMessage(dialog, WM_CHAR, '1', '1');
      MSG msg;
      GetMessage(&msg, 0, 0, 0);
      if (!platform::translateDialogMessage(msg)) DispatchMessage(&msg);
      platform::presentDirtyDialogs();
    }
    // The field holds four digits at most: the check has cut every fifth one.
    char text[16];
    GetDlgItemText(dialog, IDC_ALARM_HOUR, text, sizeof text);
    cleaned = lstrcmp(text, state.iterations() >= 4 ? "1111" : text) == 0;
    EndDialog(dialog, 0);
    PostMessage(dialog, WM_NULL, 0, 0);
  });
  RunSettingsDialog(0);
  if (!cleaned) state.SkipWithError("the hour field was not cleaned up");
}
BENCHMARK(BM_SettingsHourKeystroke);

}  // namespace
