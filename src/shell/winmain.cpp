// WinMain: start-up and the three roads an instance can take.
//
// The first instance runs the timer and the message loop. A later instance ends at once
// while the icon is visible, or, while it is hidden, opens the Settings dialog itself
// and has the first instance reload. The command line and the show command are ignored.
#include <cstdint>

#include "platform/win16.h"
#include "shell/messages.h"
#include "shell/shell.h"
#include "state/runtime_state.h"
#include "state/settings.h"

namespace {
constexpr UINT kTimerId = 1;
constexpr UINT kTimerPeriodMs = 1000;
}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  (void)commandLine;
  (void)showCommand;
  lstrcpy(state.classNameText, "Horlogix v2.40");
  state.appInstance = instance;

  if (previousInstance == 0 && RegisterMainClass() == -1) return -1;

  state.mainWindow = CreateWindow(state.classNameText, nullptr, WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 100, 130, 0, 0,
                                  state.appInstance, nullptr);
  if (state.mainWindow == 0) return 1;

  // The file decides again, case-sensitively, whether the icon is hidden.
  char hideIcon[10];
  GetPrivateProfileString("Icon", "HideIcon", "", hideIcon, sizeof hideIcon, kSettingsFile);
  settings.hideIcon = lstrcmp(hideIcon, "Yes") == 0 ? 1 : 0;

  ShowWindow(state.mainWindow, SW_SHOWMINNOACTIVE);
  if (settings.hideIcon == 1) {
    ShowWindow(state.mainWindow, SW_HIDE);
    settings.alwaysOnTop = 0;
  }

  if (previousInstance != 0) {
    if (settings.hideIcon == 1) {
      RunSecondInstanceSettings();
      return 0;
    }
    PostMessage(state.mainWindow, WM_CLOSE, 0, 0);
    return 0;
  }

  if (SetTimer(state.mainWindow, kTimerId, kTimerPeriodMs, nullptr) == 0) {
    MessageBox(0, "Too many clocks and timers.", nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 2;
  }
  SetClassWord(state.mainWindow, CLASSWORD_MAINWINDOW, state.mainWindow);
  SetClassWord(state.mainWindow, CLASSWORD_SETTINGSOPEN, 0);

  MSG message{};
  while (GetMessage(&message, 0, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  UnregisterMainClass();
  return static_cast<std::int16_t>(message.wParam);
}
