// The values the user chooses, as the settings file "horlogix.ini" holds them.
// LoadSettings fills the record from the file and SaveSettings writes it back.
#pragma once

#include <cstdint>

#include "platform/win16.h"
#include "state/limits.h"

struct Settings {
  std::uint8_t alarmHour = 0;      // 24-hour dial; a value outside 0..23 never matches
  std::uint8_t alarmMinute = 0;
  char ampmMarker[2] = {};         // "A" or "P", derived from alarmHour, not stored
  std::int16_t alarmChimes = 3;    // 1..9 after LoadSettings
  WORD enableAlarmChimes = 0;
  WORD enableHourlyChimes = 1;
  WORD hourlyBasedOnHour = 1;
  WORD showCurrentTime = 1;
  WORD showFreeResources = 0;
  WORD showFreeMemory = 0;
  WORD use12HourFormat = 0;
  WORD soundCard = 1;
  WORD internalSounds = 1;
  char hourlyWavFile[kPathLimit] = {};
  char alarmWavFile[kPathLimit] = {};
  WORD valueFromStartup = 0;
  WORD valueDifferential = 0;
  WORD hideIcon = 0;
  WORD alwaysOnTop = 0;            // never 1 together with hideIcon
  std::int16_t iconX = -100;       // -100 in either: no recorded icon position
  std::int16_t iconY = -100;
};

extern Settings settings;

// The name of the settings file, passed without a directory.
inline constexpr const char* kSettingsFile = "horlogix.ini";

void LoadSettings();
void SaveSettings();
