// Timer bookkeeping shared by the message loop and the simulated desktop's runner.
#pragma once

#include <cstdint>

#include "platform/win16.h"

namespace platform {

// Marks timers whose due time has passed as waiting (one waiting message at most per
// timer; the due times that passed meanwhile are dropped) and returns whether any waits.
bool updateTimers(std::int64_t nowMs);
// The earliest due time of any timer that is not waiting, or kNoDeadline.
std::int64_t nextTimerDueMs();
// Takes one waiting timer message, stamped with nowMs; false when none waits.
bool takeWaitingTimer(MSG* msg, std::int64_t nowMs);
void removeTimersOf(HWND window);
// From now on every SetTimer fails (to exercise the "no timer left" road).
void setTimersFail(bool fail);

}  // namespace platform
