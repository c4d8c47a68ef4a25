// The program's own message, system-menu commands and class words.
#pragma once

#include "platform/win16.h"

// Posted (both parameters 0) by a second instance to make the first re-read its settings.
constexpr UINT WM_RELOADSETTINGS = 7000;

constexpr UINT IDM_ABOUT = 8000;
constexpr UINT IDM_NODESKTOPICON = 8001;
constexpr UINT IDM_ALWAYSONTOP = 8002;
constexpr UINT IDM_SETTINGS = 8003;
constexpr UINT IDM_RECORDICONPOS = 8004;

// Offsets of the two words the window class shares between all instances.
constexpr int CLASSWORD_MAINWINDOW = 0;    // the first instance's main window
constexpr int CLASSWORD_SETTINGSOPEN = 2;  // 1 while a second instance has its dialog open
