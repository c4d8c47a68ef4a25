// Everything the instance needs while it runs and never stores.
#pragma once

#include <cstdint>

#include "platform/win16.h"
#include "state/limits.h"

struct RuntimeState {
  HINSTANCE appInstance = 0;
  HWND mainWindow = 0;
  HMENU systemMenu = 0;
  char classNameText[20] = {};
  TIMEOFDAY timeNow;               // minute, hour, hundredths, second of the last reading
  char clockText[20] = {};
  char resourceText[6] = {};       // room for "-100%"
  char memoryText[20] = {};
  // Memory figures in kilobytes, 32-bit signed; see tick/value_model.h.
  std::int32_t memNowKB = 0;
  std::int32_t memPrevKB = 0;
  std::int32_t memBaseKB = 0;
  std::int16_t resNowPct = 0;
  std::int16_t resPrevPct = 0;
  std::int16_t resBasePct = 0;
  HWND trackedWindow = 0;
  HWND activeWindow = 0;
  char savedTitle[kTitleLimit] = {};
  char composedTitle[kTitleLimit + kTitleItemsRoom] = {};
  char scratchTitle[kTitleLimit] = {};  // a title read back, or the reminder text
  WORD titleRestored = 0;
  WORD titleDisplayOff = 0;
  WORD hourlyBeepsPending = 0;
  std::int16_t hourlyBeepsLeft = 0;
  WORD alarmBeepsPending = 0;
  std::int16_t alarmBeepsLeft = 0;
  WORD iconicChanged = 0;
  char pendingHourlyWavFile[kPathLimit] = {};
  char pendingAlarmWavFile[kPathLimit] = {};
  char lastValidMarker = 0;
  WORD markerInitPending = 1;
};

static_assert(sizeof(RuntimeState::scratchTitle) >= kReminderLimit);

extern RuntimeState state;
