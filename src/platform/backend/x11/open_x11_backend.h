// Opening the real desktop, for the program's main: the one entry of the X11 backend
// that needs no X11 header.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"

namespace platform {

// Null, with the reason in *error, when no display can be opened. Input becomes
// messages in the window manager's queue.
std::unique_ptr<Backend> openX11Backend(std::string* error);

}  // namespace platform
