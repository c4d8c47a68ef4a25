// The Settings dialog, opened from the icon and by a second instance.
#pragma once

#include "platform/win16.h"

// Runs the Settings dialog owned by owner and returns its result: 1 after "Set", 0
// after "Cancel", "Exit" or a close request.
int RunSettingsDialog(HWND owner);

BOOL SETTINGSMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
