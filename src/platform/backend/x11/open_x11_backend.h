// Opening the real desktop, for the program's main: the one entry of the X11 backend
// that needs no X11 header.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backend/backend.h"

namespace platform {

// Null, with the reason in *error, when no display can be opened. Input becomes
// messages in the window manager's queue. With `endRequested`, SIGTERM, SIGINT and SIGHUP
// no longer end the process at once: they wake the message loop, which runs it.
std::unique_ptr<Backend> openX11Backend(std::string* error,
                                        std::function<void()> endRequested = {});

// For a first start on the display, before the program reads any title: gives every
// window that an earlier instance left with a title of ours its own title back.
void restoreTitlesLeftDecorated(Backend& backend);

// From now on the program's icon goes to the desktop panel's tray when it is shown
// (a StatusNotifierItem, else the X11 system tray, else the desktop), with the icon's
// system menu as its menu.
void useIconPanel(Backend& backend);

}  // namespace platform
