// What the end of the program's process does to the desktop: its windows vanish, its
// classes, timers and queued messages are gone. Other programs' windows stay.
#pragma once

namespace platform {

void endProgramProcess();

}  // namespace platform
