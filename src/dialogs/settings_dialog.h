// The Settings dialog, opened from the icon and by a second instance.
#pragma once

#include "platform/win16.h"

// Runs the Settings dialog owned by owner and returns its result (1 when confirmed).
int RunSettingsDialog(HWND owner);
