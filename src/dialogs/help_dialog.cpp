/*
 * Runs the Help dialog, whose buttons each open one topic. A command that does not close Help is
 * looked up by its id in a table, and the matching topic runs as a modal dialog owned by Help.
 * Control comes back to Help's procedure only once that topic has ended.
 */
#include "dialogs/about_dialogs.h"
#include "dialogs/center_dialog.h"
#include "dialogs/close_request.h"
#include "resources/help_dialog_templates.h"
#include "state/runtime_state.h"

namespace {

struct HelpTopic {
  int buttonId;
  const char* templateName;
  DialogProcedure procedure;
};

constexpr HelpTopic kTopics[] = {
    {IDC_HELP_ALARM, "ALARMSET", ALARMSETMSGPROC},
    {IDC_HELP_DISPLAY, "DISPLAYSET", DISPLAYSETMSGPROC},
    {IDC_HELP_SOUND, "SOUNDSET", SOUNDSETMSGPROC},
    {IDC_HELP_ICONIC, "ICONICSET", ICONICSETMSGPROC},
};

// The topic opens over the Help dialog, which stays open beneath it; how the topic
// ended does not matter.
void OpenTopic(HWND dialog, int buttonId) {
  for (const HelpTopic& topic : kTopics) {
    if (topic.buttonId == buttonId) {
      DialogBox(state.appInstance, topic.templateName, dialog, topic.procedure);
      return;
    }
  }
}

}  // namespace

BOOL HELPMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      return PostCancelCommand(dialog);
    case WM_COMMAND:
      // An id without a row in kTopics falls through OpenTopic and opens nothing, so stray
      // commands are harmless here.
      if (wParam == IDOK) EndDialog(dialog, 1);
      else if (wParam == IDCANCEL) EndDialog(dialog, 0);
      else OpenTopic(dialog, wParam);
      return TRUE;
  }
  return FALSE;
}
