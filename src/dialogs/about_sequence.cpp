// The About box first; "Help", Escape or closing it lead on to the Help dialog, with
// the same owner. "Back..." ends the sequence.
#include "dialogs/about_sequence.h"

#include "dialogs/about_dialogs.h"
#include "state/runtime_state.h"

void RunAboutSequence(HWND owner) {
  const int result = DialogBox(state.appInstance, "ABOUT", owner, ABOUTMSGPROC);
  if (result == 0) DialogBox(state.appInstance, "HELP", owner, HELPMSGPROC);
}
