// The About box and the help dialogs reached from it.
#pragma once

#include "platform/win16.h"

// Runs the About box owned by owner.
void RunAboutSequence(HWND owner);
