// The dialog manager on the simulated desktop, each next to a reference measured in the
// same run:
// - DialogOpen: DialogBox of a 15-control template until its loop is idle, painted and
//   presented, then ended. Reference: MessageBox of one line, open until idle and ended.
// - EditKeystroke: one key message into a focused edit field (a character, then
//   Backspace), through the dialog keyboard, the field, EN_CHANGE to the dialog procedure
//   and the repaint, then presented. Reference: one posted message dispatched to a window
//   procedure that does nothing.
#include <benchmark/benchmark.h>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/dialog/message_boxes.h"
#include "platform/kernel/resource_table.h"
#include "platform/win16.h"

namespace {

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kGroup = WS_GROUP;
// Field 100 is the one BM_EditKeystroke types into, and its nine-character text fixes the caret
// position used there. WS_GROUP starts a group that runs until the next item carrying it, so radio
// buttons 200 and 201 exclude each other while checkbox 300 begins a new group.
const DLGITEMTEMPLATE kItems[] = {
    {ES_LEFT | WS_BORDER | kGroup | kTab, 4, 4, 120, 12, 100, "EDIT", "some text"},
    {ES_RIGHT | kGroup | kTab, 4, 20, 10, 9, 101, "EDIT", "00"},
    {ES_UPPERCASE | kGroup | kTab, 20, 20, 8, 9, 102, "EDIT", "A"},
    {BS_AUTORADIOBUTTON | kGroup | kTab, 4, 34, 60, 10, 200, "BUTTON", "Once Only"},
    {BS_AUTORADIOBUTTON | kTab, 70, 34, 60, 10, 201, "BUTTON", "1 x Hour"},
    {BS_AUTOCHECKBOX | kGroup | kTab, 4, 46, 90, 10, 300, "BUTTON", "Enable Hourly Chimes"},
    {BS_AUTOCHECKBOX | kTab, 4, 58, 90, 10, 301, "BUTTON", "Enable Alarm Chimes"},
    {BS_GROUPBOX | kGroup, 2, 28, 140, 44, -1, "BUTTON", "Sound Settings"},
    {SS_LEFT | kGroup, 4, 76, 140, 24, -1, "STATIC",
     "Most of the features are customizable through the control menu item Settings."},
    {SS_CENTER, 4, 102, 140, 8, -1, "STATIC", "Version 2.40"},
    {SS_BLACKFRAME, 2, 112, 140, 1, -1, "STATIC", ""},
    {BS_PUSHBUTTON | kGroup | kTab, 4, 118, 34, 12, IDOK, "BUTTON", "Set"},
    {BS_PUSHBUTTON | kTab, 40, 118, 34, 12, IDCANCEL, "BUTTON", "Cancel"},
    {BS_PUSHBUTTON | kTab, 76, 118, 34, 12, 400, "BUTTON", "About..."},
    {BS_PUSHBUTTON | kTab, 112, 118, 34, 12, 401, "BUTTON", "Exit"},
};
const DLGTEMPLATE kTemplate{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 20, 150, 134, "Settings...",
                            kItems, sizeof kItems / sizeof kItems[0]};
// The entry covers only the DLGTEMPLATE itself; the items are reached through the pointer inside
// it, so kItems has to live as long as the registered table. Both are namespace constants.
const platform::ResourceEntry kResources[] = {
    {"DIALOG", "BENCH", reinterpret_cast<const std::uint8_t*>(&kTemplate), sizeof kTemplate},
};

int gChanges = 0;

// In the Win16 layout the notification code sits in the high word of lParam. TRUE for
// WM_INITDIALOG leaves the initial focus to the dialog manager. Nothing here ends the dialog, so
// each benchmark's input hook has to.
BOOL countingProcedure(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(lParam) == EN_CHANGE) ++gChanges;
  return message == WM_INITDIALOG ? TRUE : (message == WM_COMMAND ? TRUE : FALSE);
}

// Ownership goes to installBackend, so the raw pointer is taken before the move and callers only
// borrow it to set their hook.
platform::HeadlessDesktop* freshDesktop() {
  auto desktop = std::make_unique<platform::HeadlessDesktop>();
  platform::HeadlessDesktop* d = desktop.get();
  platform::installBackend(std::move(desktop));
  platform::registerResourceTable(kResources, 1);
  return d;
}

void BM_DialogOpen(benchmark::State& state) {
  platform::HeadlessDesktop* d = freshDesktop();
  d->setInputHook([] {
    HWND dialog = platform::openDialogWindows().back();
    EndDialog(dialog, 1);
    // WM_NULL asks for no work; it gives the modal loop a message to retrieve after EndDialog.
    PostMessage(dialog, WM_NULL, 0, 0);
  });
  for (auto _ : state) benchmark::DoNotOptimize(DialogBox(1, "BENCH", 0, countingProcedure));
}
BENCHMARK(BM_DialogOpen)->Unit(benchmark::kMicrosecond);

void BM_DialogOpenReference_MessageBox(benchmark::State& state) {
  platform::HeadlessDesktop* d = freshDesktop();
  d->setInputHook([] {
    // The box is answered with the command its OK button would send, so it closes by its own
    // handling.
    PostMessage(platform::openMessageBoxes().back().window, WM_COMMAND, IDOK, 0);
  });
  for (auto _ : state) benchmark::DoNotOptimize(MessageBox(0, "Too many clocks and timers.", nullptr, MB_OK));
}
BENCHMARK(BM_DialogOpenReference_MessageBox)->Unit(benchmark::kMicrosecond);

void BM_EditKeystroke(benchmark::State& state) {
  platform::HeadlessDesktop* d = freshDesktop();
  // DialogBox returns only once the dialog has ended, so the timed loop runs inside the hook, and
  // opening the dialog stays out of the figure.
  d->setInputHook([&state] {
    HWND dialog = platform::openDialogWindows().back();
    // Does one turn of a dialog's message loop by hand. A message that translateDialogMessage
    // reports as handled must not be dispatched as well.
    auto key = [dialog](UINT message, WPARAM wParam, LPARAM lParam) {
      PostMessage(dialog, message, wParam, lParam);
      MSG msg;
      GetMessage(&msg, 0, 0, 0);
      if (!platform::translateDialogMessage(msg)) DispatchMessage(&msg);
      platform::presentDirtyDialogs();
    };
    // Start and end are packed into lParam; 9, 9 is an empty selection after the last character of
    // "some text".
    SendDlgItemMessage(dialog, 100, EM_SETSEL, 0, MAKELONG(9, 9));
    // Backspace removes the x just typed, so each iteration starts from the same nine characters
    // and the field doesn't grow.
    for (auto _ : state) {
      key(WM_CHAR, 'x', 'x');
      key(WM_KEYDOWN, VK_BACK, 0);
    }
    state.SetItemsProcessed(2 * state.iterations());
    EndDialog(dialog, 1);
    PostMessage(dialog, WM_NULL, 0, 0);
  });
  // The library may call this function several times with different iteration counts, so each run
  // counts from zero.
  gChanges = 0;
  DialogBox(1, "BENCH", 0, countingProcedure);
  // Even a single iteration changes the text twice, by typing and by deleting; fewer than two
  // notifications mean the keys weren't reaching the field.
  if (gChanges < 2) state.SkipWithError("the field sent no change notifications");
}
BENCHMARK(BM_EditKeystroke);

LRESULT idleProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

void BM_EditKeystrokeReference_Dispatch(benchmark::State& state) {
  freshDesktop();
  WNDCLASS wc;
  wc.lpfnWndProc = idleProcedure;
  wc.lpszClassName = "bench idle";
  RegisterClass(&wc);
  HWND window = CreateWindow("bench idle", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr);
  for (auto _ : state) {
    PostMessage(window, WM_CHAR, 'x', 'x');
    MSG msg;
    GetMessage(&msg, 0, 0, 0);
    DispatchMessage(&msg);
  }
  // One message per iteration here against two keys in BM_EditKeystroke, so compare items per
  // second, not time per iteration.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditKeystrokeReference_Dispatch);

}  // namespace
