// The once-a-second tick and its steps.
//
// RunTick (tick.cpp) is where to start: it reads the clock and the two counts, then
// runs the icon, title-bar, hourly-chime and alarm steps in that order, and keeps this
// tick's readings as the previous ones. All state lives in the two records of src/state;
// nothing is allocated per tick.
#pragma once

#include "platform/win16.h"

// The whole tick, run for every WM_TIMER message.
void RunTick();

// Reads the time of day into timeNow and writes the clock text into buffer (20 bytes).
void FormatClockText(char* buffer);
// The hour on the 12-hour dial: 12 for 0, the hour for 1..12, the hour - 12 above.
int TwelveHourDial(int hour);
void FormatResourceText();
void FormatMemoryText();

void IconStep();
void TitleBarStep();
void DecorateTitle(HWND window);
// Gives trackedWindow its saved title back if it still shows composedTitle (read and
// cut as the tick reads it), so that no road out of tracking leaves our decoration.
void RestoreDecoratedTitle();
void HourlyChimeStep();
void AlarmStep();
void PlayChimeSound(LPCSTR resourceName, LPCSTR filePath, int count);
