// The four help topics behave alike: they only show text, and every way out is "Back".
#include "dialogs/about_dialogs.h"
#include "dialogs/center_dialog.h"
#include "dialogs/close_request.h"

namespace {
BOOL HelpTopicProcedure(HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      // The close request only posts IDCANCEL; the dialog ends when that comes back as WM_COMMAND,
      // so the test below must go on accepting IDCANCEL.
      return PostCancelCommand(dialog);
    case WM_COMMAND:
      // Both ids give the same result, 1, since OpenTopic discards what DialogBox returns.
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, 1);
      return TRUE;
  }
  return FALSE;
}
}  // namespace

// kTopics pairs each template with its own procedure; this one and the three below only drop the
// unused last parameter.
BOOL ALARMSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HelpTopicProcedure(dialog, message, wParam);
}
BOOL DISPLAYSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HelpTopicProcedure(dialog, message, wParam);
}
BOOL SOUNDSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HelpTopicProcedure(dialog, message, wParam);
}
BOOL ICONICSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HelpTopicProcedure(dialog, message, wParam);
}
