// Sixteen-bit handles for windows and menus. Handles never used come first; once they
// are all out, a released handle comes back only after every handle released before it,
// so the one held longest unused is reused. A program that keeps a handle of a window
// that is gone (the tracked window) thus meets it again on another window only after
// tens of thousands of other windows have come and gone.
#pragma once

#include <deque>

#include "platform/win16.h"

namespace platform {

class HandleAllocator {
 public:
  // Handles 0xFFFE and 0xFFFF stand for HWND_NOTOPMOST and HWND_TOPMOST; 0 is no handle.
  static constexpr HANDLE kLastHandle = 0xFFFD;

  // A free handle, or 0 when every one is in use.
  HANDLE take();
  // The handle is free again.
  void release(HANDLE handle);
  // Hands out only handles from first to last from now on: this instance's range when
  // several instances share a session. A change of range starts the allocator afresh.
  void limitTo(HANDLE first, HANDLE last);

 private:
  HANDLE first_ = 1;
  HANDLE last_ = kLastHandle;
  HANDLE nextFresh_ = 1;
  std::deque<HANDLE> released_;  // oldest release first; at most kLastHandle entries
};

}  // namespace platform
