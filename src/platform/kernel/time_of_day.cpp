#include "platform/backend/backend.h"
#include "platform/win16.h"

// The backend's clock is local time in milliseconds since 1970; the time of day is its
// remainder over a day.
void GetTimeOfDay(TIMEOFDAY* time) {
  if (time == nullptr) return;
  constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
  std::int64_t ms = platform::backend().nowMs() % kDayMs;
  if (ms < 0) ms += kDayMs;
  time->hour = static_cast<BYTE>(ms / 3600000);
  time->minute = static_cast<BYTE>(ms / 60000 % 60);
  time->second = static_cast<BYTE>(ms / 1000 % 60);
  time->hundredths = static_cast<BYTE>(ms / 10 % 100);
}
