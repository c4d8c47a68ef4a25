#include "platform/backend/x11/x11_error_trap.h"

namespace platform {
namespace {

// The innermost trap and whether an error at or after its first request arrived.
ErrorTrap* activeTrap = nullptr;
unsigned long activeFirstSerial = 0;
bool activeFailed = false;

int quietErrorHandler(Display*, XErrorEvent* error) {
  if (activeTrap != nullptr && error->serial >= activeFirstSerial) activeFailed = true;
  return 0;
}

}  // namespace

void installQuietErrorHandler() { XSetErrorHandler(quietErrorHandler); }

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), firstSerial_(NextRequest(display)), outer_(activeTrap) {
  activeTrap = this;
  activeFirstSerial = firstSerial_;
  activeFailed = false;
}

ErrorTrap::~ErrorTrap() {
  // Errors of requests not yet answered still belong to this trap, not to the outer one.
  XSync(display_, False);
  activeTrap = outer_;
  if (outer_ != nullptr) activeFirstSerial = outer_->firstSerial_;
}

bool ErrorTrap::failed() {
  XSync(display_, False);
  return activeFailed;
}

}  // namespace platform
