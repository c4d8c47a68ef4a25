// A nested message loop for modal boxes and dialogs: it dispatches every window's
// messages (timer messages included) until `done` says stop. A WM_QUIT that arrives
// meanwhile ends the loop and is posted again for the loop outside.
#pragma once

#include <functional>

namespace platform {

// Returns false when a WM_QUIT ended the loop.
bool runModalLoop(const std::function<bool()>& done);

}  // namespace platform
