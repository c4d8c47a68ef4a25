// The key is read and written here directly, not through the settings record:
// SaveSettings never writes it, so a later "Cancel" of the Settings dialog keeps it.
#include "dialogs/reminder_dialog.h"

#include "dialogs/center_dialog.h"
#include "dialogs/close_request.h"
#include "resources/help_dialog_templates.h"
#include "state/limits.h"
#include "state/settings.h"
#include "tick/utf8_cut.h"

namespace {

// A longer stored text is cut to its first 128 characters; the buffer has room for
// them whatever their size, and a character split by its byte limit is dropped rather
// than shown or stored as a broken byte.
void CutToReminderLength(char* text) {
  text[Utf8CompleteLength(text)] = '\0';
  text[Utf8CharactersLength(text, kReminderChars)] = '\0';
}

void LoadReminderText(HWND dialog) {
  char buffer[kReminderLimit + 1];
  GetPrivateProfileString("Alarm", "ReminderText", "", buffer, kReminderLimit, kSettingsFile);
  CutToReminderLength(buffer);
  SendDlgItemMessage(dialog, IDC_REMINDER_TEXT, EM_LIMITTEXT, kReminderChars, 0);
  SetDlgItemText(dialog, IDC_REMINDER_TEXT, buffer);
}

void StoreReminderText(HWND dialog) {
  char buffer[kReminderLimit + 1] = {};
  GetDlgItemText(dialog, IDC_REMINDER_TEXT, buffer, kReminderLimit);
  CutToReminderLength(buffer);
  WritePrivateProfileString("Alarm", "ReminderText", buffer, kSettingsFile);
}

}  // namespace

BOOL REMINDERMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      LoadReminderText(dialog);
      CenterDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      return PostCancelCommand(dialog);
    case WM_COMMAND:
      if (wParam == IDOK) {
        StoreReminderText(dialog);
        EndDialog(dialog, 1);
      } else if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
  }
  return FALSE;
}
