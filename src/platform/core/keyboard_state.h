// Which keys are down, as of the key message the program is handling. Every message loop
// goes through GetMessage, which notes each key message it hands out here, so the state
// follows the messages, not the hardware: a Shift posted before a Tab is down for the Tab.
#pragma once

#include "platform/win16.h"

namespace platform {

void noteKeyMessage(const MSG& msg);
void clearKeyboardState();

}  // namespace platform
