// The About box, the Help dialog and its four topics.
#pragma once

#include "platform/win16.h"

// Ends with 1 for "Back..." and 0 for "Help" (also Escape and a close request).
BOOL ABOUTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Opens a topic for each of its four topic buttons and stays open beneath it.
BOOL HELPMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The topics end with 1 however they are left.
BOOL ALARMSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DISPLAYSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SOUNDSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ICONICSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
