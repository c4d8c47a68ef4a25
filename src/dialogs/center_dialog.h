// Placing a dialog over the window that opened it.
#pragma once

#include <cstdint>

#include "platform/win16.h"

// Centres dialog over its owner's client area, keeping its size; offsetY (when not 0)
// moves it down by that many pixels. The position is not kept on the screen.
void CenterDialog(HWND dialog, std::int16_t offsetY);
