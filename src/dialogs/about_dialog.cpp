#include "dialogs/about_dialogs.h"
#include "dialogs/center_dialog.h"
#include "dialogs/close_request.h"

BOOL ABOUTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      return PostCancelCommand(dialog);
    case WM_COMMAND:
      // The "Help" button is IDCANCEL, so Escape and closing lead on to Help as well.
      if (wParam == IDOK) EndDialog(dialog, 1);
      if (wParam == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}
