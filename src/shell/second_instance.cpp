// The second-instance protocol: while the first instance's icon is hidden, a later
// instance opens the Settings dialog over its own hidden window, saves, and posts the
// reload message to the first instance's window, which it finds in the class word.
// The guard word lets at most one later instance hold the dialog: its test and its
// setting are one step for the other instances.
#include "dialogs/settings_dialog.h"
#include "platform/win16.h"
#include "shell/messages.h"
#include "shell/shell.h"
#include "state/runtime_state.h"
#include "state/settings.h"

void RunSecondInstanceSettings() {
  LockClassWords(state.mainWindow);
  if (GetClassWord(state.mainWindow, CLASSWORD_SETTINGSOPEN) == 0) {
    LoadSettings();
    SetClassWord(state.mainWindow, CLASSWORD_SETTINGSOPEN, 1);
    UnlockClassWords(state.mainWindow);
    RunSettingsDialog(state.mainWindow);
    SaveSettings();
    PostMessage(GetClassWord(state.mainWindow, CLASSWORD_MAINWINDOW), WM_RELOADSETTINGS, 0, 0);
    SetClassWord(state.mainWindow, CLASSWORD_SETTINGSOPEN, 0);
  } else {
    UnlockClassWords(state.mainWindow);
  }
  PostMessage(state.mainWindow, WM_CLOSE, 0, 0);
}
