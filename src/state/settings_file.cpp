// LoadSettings and SaveSettings: the settings record to and from "horlogix.ini".
//
// Every key is read with the empty text as default, so a missing key and a key with
// nothing after the equals sign look the same. Flags that are read "unless empty" keep
// their value when their key is empty; the four icon keys become 0.
#include <climits>
#include <cstdint>

#include "state/runtime_state.h"
#include "state/settings.h"

namespace {

constexpr const char* kYes = "Yes";
constexpr const char* kNo = "No";

void ReadText(const char* section, const char* key, char* buffer, int size) {
  GetPrivateProfileString(section, key, "", buffer, size, kSettingsFile);
}

bool Is(const char* text, const char* word) { return lstrcmp(text, word) == 0; }

// A flag read "unless empty": the word gives 1, any other non-empty text 0, and an
// empty text leaves the flag as it is.
void ReadFlagUnlessEmpty(const char* section, const char* key, const char* word, WORD& flag) {
  char text[kTextKeyLimit];
  ReadText(section, key, text, sizeof text);
  if (text[0] != '\0') flag = Is(text, word) ? 1 : 0;
}

// A flag that is 1 only for its word, also 0 when the key is empty.
WORD ReadFlag(const char* section, const char* key, const char* word) {
  char text[kTextKeyLimit];
  ReadText(section, key, text, sizeof text);
  return Is(text, word) ? 1 : 0;
}

std::int16_t ToInt16(long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

// The alarm time is read by fixed positions of its first five characters: the hour from
// the first two, the minute from the fourth on. A text of up to three characters has no
// minute characters, and its minute is 0.
void ReadAlarmTime() {
  char text[kTextKeyLimit];
  ReadText("Alarm", "AlarmTime", text, sizeof text);
  if (text[0] == '\0') {
    settings.alarmMinute = state.timeNow.minute;
    settings.alarmHour = state.timeNow.hour;
    return;
  }
  text[5] = '\0';  // only the first five characters count (the buffer is longer)
  const int length = lstrlen(text);
  const long minute = length >= 4 ? StrToInt(text + 3) : 0;
  char hourText[3];
  lstrcpyn(hourText, text, sizeof hourText);
  const long hour = StrToInt(hourText);
  // Each keeps the low 8 bits, unsigned; no range check is made.
  settings.alarmMinute = static_cast<std::uint8_t>(static_cast<unsigned long>(minute) & 0xFFu);
  settings.alarmHour = static_cast<std::uint8_t>(static_cast<unsigned long>(hour) & 0xFFu);
}

void ReadAlarmChimes() {
  char text[kTextKeyLimit];
  ReadText("Chimes", "AlarmChimes", text, sizeof text);
  if (text[0] == '\0') return;
  std::int16_t chimes = ToInt16(StrToInt(text));
  if (chimes > 9) chimes = 9;
  if (chimes <= 0) chimes = 1;
  settings.alarmChimes = chimes;
}

// A sound path goes into the setting and its working copy; an empty key empties both.
void ReadSoundPath(const char* key, char* path, char* pending) {
  ReadText("Sound", key, path, kPathLimit);
  lstrcpy(pending, path);
}

void WriteText(const char* section, const char* key, const char* value) {
  WritePrivateProfileString(section, key, value, kSettingsFile);
}

void WriteFlag(const char* section, const char* key, WORD flag) {
  WriteText(section, key, flag == 1 ? kYes : kNo);
}

// Two decimal digits at least: a "0" in front of numbers below 10.
void AppendTwoDigits(char* text, unsigned value) {
  char digits[12];
  if (value < 10) lstrcat(text, "0");
  lstrcat(text, IntToStr(static_cast<long>(value), digits));
}

}  // namespace

void LoadSettings() {
  ReadAlarmTime();
  ReadFlagUnlessEmpty("Sound", "EnableAlarmChimes", kYes, settings.enableAlarmChimes);
  ReadAlarmChimes();
  ReadFlagUnlessEmpty("Sound", "EnableHourlyChimes", kYes, settings.enableHourlyChimes);
  ReadFlagUnlessEmpty("Chimes", "HourlyChimes", "Based on hour", settings.hourlyBasedOnHour);
  ReadFlagUnlessEmpty("Display", "ShowFreeMemory", kYes, settings.showFreeMemory);
  ReadFlagUnlessEmpty("Display", "ShowFreeResources", kYes, settings.showFreeResources);
  ReadFlagUnlessEmpty("Display", "ShowCurrentTime", kYes, settings.showCurrentTime);
  ReadFlagUnlessEmpty("Display", "Use12HourFormat", kYes, settings.use12HourFormat);
  lstrcpy(settings.ampmMarker,
          settings.use12HourFormat == 1 && settings.alarmHour >= 12 ? "P" : "A");
  ReadFlagUnlessEmpty("Sound", "SoundCard", kYes, settings.soundCard);
  ReadFlagUnlessEmpty("Sound", "InternalSounds", kYes, settings.internalSounds);
  ReadSoundPath("HourlyWavFile", settings.hourlyWavFile, state.pendingHourlyWavFile);
  ReadSoundPath("AlarmWavFile", settings.alarmWavFile, state.pendingAlarmWavFile);
  settings.valueFromStartup = ReadFlag("Iconic Display", "ValueInit", "Startup");
  settings.valueDifferential = ReadFlag("Iconic Display", "ValueType", "Differential");
  settings.hideIcon = ReadFlag("Icon", "HideIcon", kYes);
  settings.alwaysOnTop = ReadFlag("Icon", "AlwaysOnTop", kYes) == 1 && settings.hideIcon == 0;
  settings.iconX = ToInt16(GetPrivateProfileInt("Icon", "X", -100, kSettingsFile));
  settings.iconY = ToInt16(GetPrivateProfileInt("Icon", "Y", -100, kSettingsFile));
}

void SaveSettings() {
  char alarmTime[32] = "";
  AppendTwoDigits(alarmTime, settings.alarmHour);
  lstrcat(alarmTime, ":");
  AppendTwoDigits(alarmTime, settings.alarmMinute);
  WriteText("Alarm", "AlarmTime", alarmTime);
  WriteFlag("Sound", "EnableAlarmChimes", settings.enableAlarmChimes);
  char chimes[12];
  WriteText("Chimes", "AlarmChimes", IntToStr(settings.alarmChimes, chimes));
  WriteText("Chimes", "HourlyChimes",
            settings.hourlyBasedOnHour == 1 ? "Based on hour" : "Once Only");
  WriteFlag("Display", "ShowFreeMemory", settings.showFreeMemory);
  WriteFlag("Display", "ShowFreeResources", settings.showFreeResources);
  WriteFlag("Display", "ShowCurrentTime", settings.showCurrentTime);
  WriteFlag("Display", "Use12HourFormat", settings.use12HourFormat);
  WriteFlag("Sound", "EnableHourlyChimes", settings.enableHourlyChimes);
  WriteFlag("Sound", "SoundCard", settings.soundCard);
  WriteFlag("Sound", "InternalSounds", settings.internalSounds);
  WriteText("Sound", "HourlyWavFile", settings.hourlyWavFile);
  WriteText("Sound", "AlarmWavFile", settings.alarmWavFile);
  WriteText("Iconic Display", "ValueInit", settings.valueFromStartup == 1 ? "Startup" : "RealTime");
  WriteText("Iconic Display", "ValueType",
            settings.valueDifferential == 1 ? "Differential" : "Absolute");
  WriteFlag("Icon", "AlwaysOnTop", settings.alwaysOnTop);
  WriteFlag("Icon", "HideIcon", settings.hideIcon);
}
