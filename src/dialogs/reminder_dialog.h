// The Reminder dialog: a one-line editor for the text the alarm shows, stored in the
// settings file the moment "&Ok" is chosen. Open it with
// DialogBox(appInstance, "REMINDER", owner, REMINDERMSGPROC); its result is 1 after
// "&Ok" and 0 otherwise.
#pragma once

#include "platform/win16.h"

BOOL REMINDERMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
