// The clock text: "9:30" on the 24-hour dial, "9:30AM" on the 12-hour dial.
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "state/settings.h"
#include "tick/tick.h"

void FormatClockText(char* buffer) {
  GetTimeOfDay(&state.timeNow);
  const int hour = state.timeNow.hour;
  int shownHour = hour;
  if (settings.use12HourFormat == 1) shownHour = TwelveHourDial(hour);
  char digits[12];
  lstrcpy(buffer, IntToStr(shownHour, digits));
  lstrcat(buffer, ":");
  if (state.timeNow.minute < 10) lstrcat(buffer, "0");
  lstrcat(buffer, IntToStr(state.timeNow.minute, digits));
  if (settings.use12HourFormat == 1) lstrcat(buffer, hour < 12 ? "AM" : "PM");
}

int TwelveHourDial(int hour) {
  if (hour == 0) return 12;
  return hour <= 12 ? hour : hour - 12;
}
