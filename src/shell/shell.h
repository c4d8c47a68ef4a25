// The entry routine, the main window class and the main window procedure.
//
// Start reading at WinMain (winmain.cpp): it registers the class, creates the icon
// window (whose creation handler in window_procedure.cpp loads the settings), and then
// runs the timer and message loop, ends at once, or runs the second-instance protocol.
#pragma once

#include "platform/win16.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// 0 when the class was registered, -1 when RegisterClass failed.
int RegisterMainClass();
void UnregisterMainClass();

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A later instance while the icon is hidden: the Settings dialog in this instance, then
// the first instance is told to reload. The caller returns from WinMain afterwards.
void RunSecondInstanceSettings();
