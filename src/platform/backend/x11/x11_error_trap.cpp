#include "platform/backend/x11/x11_error_trap.h"

namespace platform {
namespace {

std::vector<XID> gBadWindows;

int quietErrorHandler(Display*, XErrorEvent* error) {
  // Bounded: a flood of errors between two loop turns keeps only the first ones.
  if (error->error_code == BadWindow && gBadWindows.size() < 4096)
    gBadWindows.push_back(error->resourceid);
  return 0;
}

}  // namespace

void installQuietErrorHandler() { XSetErrorHandler(quietErrorHandler); }

std::vector<XID> takeBadWindows() {
  std::vector<XID> out;
  out.swap(gBadWindows);
  return out;
}

bool hasBadWindows() { return !gBadWindows.empty(); }

}  // namespace platform
