// WNDPROC: the icon window's procedure. It keeps the window an icon, runs the tick on
// every timer message, carries out the five system-menu commands of the program and the
// reload asked for by a second instance, and on close saves and ends the instance.
// Every message handled here returns 0; all others go to the default procedure.
#include <initializer_list>

#include "dialogs/about_sequence.h"
#include "dialogs/settings_dialog.h"
#include "platform/win16.h"
#include "shell/messages.h"
#include "shell/shell.h"
#include "state/runtime_state.h"
#include "state/settings.h"
#include "tick/tick.h"
#include "tick/value_model.h"

namespace {

constexpr UINT kTimerId = 1;

void TakeSnapshot() {
  state.memBaseKB = ReadFreeMemoryKB();
  state.resBasePct = ReadFreeResourcesPct();
}

void ApplyTopmost(HWND window, WORD topmost) {
  SetWindowPos(window, topmost == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE);
}

void ApplyCheckMark() {
  CheckMenuItem(state.systemMenu, IDM_ALWAYSONTOP,
                MF_BYCOMMAND | (settings.alwaysOnTop == 1 ? MF_CHECKED : MF_UNCHECKED));
}

// The window that is active now becomes the tracked one, with its own title saved.
void AdoptActiveWindowTitle() {
  state.trackedWindow = GetActiveWindow();
  GetWindowText(state.trackedWindow, state.savedTitle, kTitleLimit);
}

void PlaceIconAtRecordedPosition(HWND window) {
  if (settings.iconX == -100 || settings.iconY == -100) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  placement.flags = WPF_SETMINPOSITION;
  placement.ptMinPosition.x = settings.iconX;
  placement.ptMinPosition.y = settings.iconY;
  SetWindowPlacement(window, &placement);
}

// The program's five commands go just before Restore, each below the one before; then
// the items that would open or resize the icon are removed.
void BuildSystemMenu() {
  struct Item {
    UINT command;
    const char* text;
  };
  static constexpr Item kItems[] = {
      {IDM_SETTINGS, "&Settings..."},         {IDM_RECORDICONPOS, "&Record Icon Position"},
      {IDM_ALWAYSONTOP, "Always on &Top"},    {IDM_NODESKTOPICON, "No Desktop &Icon"},
      {IDM_ABOUT, "&About Horlogix..."},
  };
  for (const Item& item : kItems)
    InsertMenu(state.systemMenu, SC_RESTORE, MF_BYCOMMAND | MF_STRING, item.command, item.text);
  DeleteMenu(state.systemMenu, SC_RESTORE, MF_BYCOMMAND);
  DeleteMenu(state.systemMenu, SC_SIZE, MF_BYCOMMAND);
  DeleteMenu(state.systemMenu, SC_MINIMIZE, MF_BYCOMMAND);
  DeleteMenu(state.systemMenu, SC_MAXIMIZE, MF_BYCOMMAND);
}

bool IconInPanel() {
  char panel[10];
  GetPrivateProfileString("Icon", "Panel", "", panel, sizeof panel, kSettingsFile);
  return lstrcmp(panel, "Yes") == 0;
}

// In the panel's tray the icon has no place of its own on the desktop: the items that
// move it, keep it above other windows or record where it is are greyed, and it is
// never "on top" (which would pause the title decoration with no way to end it).
void GreyDesktopPlaceItems() {
  if (!IconInPanel()) return;
  settings.alwaysOnTop = 0;
  for (UINT command : {IDM_RECORDICONPOS, IDM_ALWAYSONTOP, static_cast<UINT>(SC_MOVE)})
    EnableMenuItem(state.systemMenu, command, MF_BYCOMMAND | MF_GRAYED);
}

void OnCreate(HWND window) {
  TakeSnapshot();
  FormatClockText(state.clockText);  // before LoadSettings: an empty alarm time is "now"
  settings.hourlyWavFile[0] = '\0';
  settings.alarmWavFile[0] = '\0';
  LoadSettings();
  OFSTRUCT fileInfo{};
  if (OpenFile(kSettingsFile, &fileInfo, OF_EXIST) == HFILE_ERROR) SaveSettings();
  state.memNowKB = state.memPrevKB = ReadFreeMemoryKB();
  state.resNowPct = state.resPrevPct = ReadFreeResourcesPct();
  FormatResourceText();
  FormatMemoryText();
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  AdoptActiveWindowTitle();
  state.systemMenu = GetSystemMenu(window, FALSE);
  PlaceIconAtRecordedPosition(window);
  BuildSystemMenu();
  GreyDesktopPlaceItems();
  ApplyTopmost(window, settings.alwaysOnTop);
  ApplyCheckMark();
}

// The icon never takes the focus on this desktop, so the tick has not given the tracked
// window its title back when the program ends: the close handler does it.
void OnClose(HWND window) {
  RestoreDecoratedTitle();
  SaveSettings();
  KillTimer(state.mainWindow, kTimerId);
  DestroyWindow(window);
  if (window == state.mainWindow) PostQuitMessage(0);
}

// Only the settings are read again: the snapshot, titleDisplayOff and the icon's place
// stay as they are.
void OnReloadSettings(HWND window) {
  LoadSettings();
  if (IconInPanel()) settings.alwaysOnTop = 0;
  ShowWindow(window, settings.hideIcon == 1 ? SW_HIDE : SW_SHOW);
  ApplyCheckMark();
  ApplyTopmost(window, settings.alwaysOnTop);
}

void OnSettings(HWND window) {
  ShowWindow(window, SW_HIDE);
  const int result = RunSettingsDialog(window);
  SaveSettings();
  ApplyCheckMark();
  if (state.iconicChanged == 1 && result == 1 && settings.valueFromStartup == 1) TakeSnapshot();
  if (settings.hideIcon == 1) {
    ApplyTopmost(window, 0);
    ShowWindow(window, SW_HIDE);
    settings.alwaysOnTop = 0;
  } else {
    ApplyTopmost(window, settings.alwaysOnTop);
    ShowWindow(window, SW_SHOWMINIMIZED);
  }
}

void OnNoDesktopIcon(HWND window) {
  settings.hideIcon = static_cast<WORD>(1 - settings.hideIcon);
  settings.alwaysOnTop = 0;
  CheckMenuItem(state.systemMenu, IDM_ALWAYSONTOP, MF_BYCOMMAND | MF_UNCHECKED);
  ApplyTopmost(window, 0);
  ShowWindow(window, SW_HIDE);
  // A window decorated in this very second still shows the items: give its title back
  // first, or the decoration would be saved as its own title.
  RestoreDecoratedTitle();
  AdoptActiveWindowTitle();  // the window activated when the icon disappeared
  SaveSettings();
}

// The new state reaches the file at the next save.
void OnAlwaysOnTop(HWND window) {
  settings.alwaysOnTop = static_cast<WORD>(1 - settings.alwaysOnTop);
  ApplyTopmost(window, settings.alwaysOnTop);
  ApplyCheckMark();
}

void OnRecordIconPosition(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  settings.iconX = static_cast<std::int16_t>(placement.ptMinPosition.x);
  settings.iconY = static_cast<std::int16_t>(placement.ptMinPosition.y);
  char number[12];
  WritePrivateProfileString("Icon", "X", IntToStr(settings.iconX, number), kSettingsFile);
  WritePrivateProfileString("Icon", "Y", IntToStr(settings.iconY, number), kSettingsFile);
}

// The command number is compared as it comes, without masking the low bits.
bool OnSystemCommand(HWND window, WPARAM command) {
  switch (command) {
    case IDM_ABOUT: RunAboutSequence(window); return true;
    case IDM_NODESKTOPICON: OnNoDesktopIcon(window); return true;
    case IDM_ALWAYSONTOP: OnAlwaysOnTop(window); return true;
    case IDM_SETTINGS: OnSettings(window); return true;
    case IDM_RECORDICONPOS: OnRecordIconPosition(window); return true;
    default: return false;
  }
}

}  // namespace

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(window); return 0;
    case WM_CLOSE: OnClose(window); return 0;
    case WM_QUERYOPEN: return 0;  // the icon is never opened
    case WM_RELOADSETTINGS: OnReloadSettings(window); return 0;
    case WM_SYSCOMMAND:
      if (OnSystemCommand(window, wParam)) return 0;
      break;
    case WM_TIMER: RunTick(); return 0;
    case WM_NCLBUTTONUP:
      // A click on the icon opens the Settings dialog once the posted command arrives.
      PostMessage(window, WM_SYSCOMMAND, IDM_SETTINGS, 0);
      return 0;
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
