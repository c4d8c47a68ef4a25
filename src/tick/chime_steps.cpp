// The hourly chime and the daily alarm. A chime is a sound played in full (the built-in
// sound or the user's file) or, without a sound card, speaker beeps: one per tick from a
// countdown that only its own step advances, so a chime switched off keeps its
// outstanding beeps until it is switched on again.
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "state/settings.h"
#include "tick/utf8_cut.h"
#include "tick/tick.h"

namespace {

// One plain beep: the platform's "-1" beep type.
void Beep() { MessageBeep(0xFFFF); }

void CountDown(WORD& pending, std::int16_t& left) {
  if (pending != 1) return;
  --left;
  Beep();
  pending = left > 0 ? 1 : 0;
}

bool AtFullHour() { return state.timeNow.minute == 0 && state.timeNow.second == 0; }

bool AtAlarmTime() {
  return state.timeNow.second == 0 && state.timeNow.minute == settings.alarmMinute &&
         state.timeNow.hour == settings.alarmHour;
}

void ShowReminder() {
  GetPrivateProfileString("Alarm", "ReminderText", "", state.scratchTitle, kReminderLimit,
                          kSettingsFile);
  if (state.scratchTitle[0] == '\0') return;
  // The box shows what the Reminder dialog would: the first 128 whole characters.
  state.scratchTitle[Utf8CompleteLength(state.scratchTitle)] = '\0';
  state.scratchTitle[Utf8CharactersLength(state.scratchTitle, kReminderChars)] = '\0';
  // Ticks nested in the box's loop reuse scratchTitle for titles; the box gets a copy.
  char reminder[kReminderLimit];
  lstrcpyn(reminder, state.scratchTitle, kReminderLimit);
  MessageBox(state.mainWindow, reminder, "This is a reminder!", MB_ICONINFORMATION);
}

}  // namespace

void HourlyChimeStep() {
  if (settings.enableHourlyChimes == 0) return;
  if (AtFullHour()) {
    const int dialHour = TwelveHourDial(state.timeNow.hour);
    if (settings.soundCard == 1) {
      PlayChimeSound("BANG", settings.hourlyWavFile,
                     settings.hourlyBasedOnHour == 1 ? dialHour : 1);
    } else if (settings.hourlyBasedOnHour == 0) {
      Beep();
    } else {
      state.hourlyBeepsLeft = static_cast<std::int16_t>(dialHour);
      state.hourlyBeepsPending = 1;
    }
  }
  CountDown(state.hourlyBeepsPending, state.hourlyBeepsLeft);
}

void AlarmStep() {
  if (settings.enableAlarmChimes == 0) return;
  CountDown(state.alarmBeepsPending, state.alarmBeepsLeft);
  if (!AtAlarmTime()) return;
  if (settings.soundCard == 0) {
    state.alarmBeepsLeft = settings.alarmChimes;
    state.alarmBeepsPending = 1;
  } else {
    PlayChimeSound("ALARM", settings.alarmWavFile, settings.alarmChimes);
  }
  ShowReminder();
}
