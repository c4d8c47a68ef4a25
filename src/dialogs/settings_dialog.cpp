// PLACEHOLDER: the Settings dialog is not built yet. This placeholder shows nothing and
// returns 0 (as if the dialog had been cancelled), so that the steps around the dialog
// (saving the settings, the check mark, the topmost state, showing the icon again) run.
#include "dialogs/settings_dialog.h"

int RunSettingsDialog(HWND owner) {
  (void)owner;
  return 0;
}
