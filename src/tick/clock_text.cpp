// The clock text: "9:30" on the 24-hour dial, "9:30AM" on the 12-hour dial. The time is
// read every call; the text is written again only when the hour, the minute or the dial
// changed, or when the buffer no longer holds what was written into it.
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "state/settings.h"
#include "tick/tick.h"

namespace {

struct WrittenClock {
  const char* buffer = nullptr;
  int hour = -1;
  int minute = -1;
  WORD twelveHour = 0;
  char text[sizeof state.clockText] = {};
};
WrittenClock written;

}  // namespace

void FormatClockText(char* buffer) {
  GetTimeOfDay(&state.timeNow);
  const int hour = state.timeNow.hour;
  if (written.buffer == buffer && written.hour == hour && written.minute == state.timeNow.minute &&
      written.twelveHour == settings.use12HourFormat && lstrcmp(buffer, written.text) == 0)
    return;
  int shownHour = hour;
  if (settings.use12HourFormat == 1) shownHour = TwelveHourDial(hour);
  char digits[12];
  lstrcpy(buffer, IntToStr(shownHour, digits));
  lstrcat(buffer, ":");
  if (state.timeNow.minute < 10) lstrcat(buffer, "0");
  lstrcat(buffer, IntToStr(state.timeNow.minute, digits));
  if (settings.use12HourFormat == 1) lstrcat(buffer, hour < 12 ? "AM" : "PM");
  written.buffer = buffer;
  written.hour = hour;
  written.minute = state.timeNow.minute;
  written.twelveHour = settings.use12HourFormat;
  lstrcpyn(written.text, buffer, sizeof written.text);
}

int TwelveHourDial(int hour) {
  if (hour == 0) return 12;
  return hour <= 12 ? hour : hour - 12;
}
