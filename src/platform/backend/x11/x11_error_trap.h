// Catches the X protocol errors of a stretch of requests (BadWindow from a window that
// vanished mid-call, above all) instead of letting Xlib's default handler end the
// process. A process-wide handler, installed when the display is opened, keeps every
// error quiet; an ErrorTrap tells whether one of its own requests failed.
#pragma once

#include <X11/Xlib.h>

namespace platform {

void installQuietErrorHandler();

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the server to answer every request so far; true when one of the requests
  // made since the trap was set failed.
  bool failed();

 private:
  Display* display_;
  unsigned long firstSerial_;
  ErrorTrap* outer_;
};

}  // namespace platform
