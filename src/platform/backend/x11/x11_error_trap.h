// X protocol errors (BadWindow from a window that vanished mid-call, above all) are
// caught by one process-wide handler, installed when the display is opened, instead of
// letting Xlib's default handler end the process. No call waits for the server to say
// whether it failed: a request with a reply reports failure through its status, and a
// one-way request that fails changes nothing we rely on. Windows named by a BadWindow
// error are kept, so the backend can forget other programs' windows that are gone.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace platform {

void installQuietErrorHandler();
// The windows named by BadWindow errors since the last call.
std::vector<XID> takeBadWindows();
bool hasBadWindows();

}  // namespace platform
