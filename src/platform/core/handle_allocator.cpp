#include "platform/core/handle_allocator.h"

namespace platform {

HANDLE HandleAllocator::take() {
  if (nextFresh_ != 0 && nextFresh_ <= kLastHandle) return nextFresh_++;
  if (released_.empty()) return 0;
  HANDLE handle = released_.front();
  released_.pop_front();
  return handle;
}

void HandleAllocator::release(HANDLE handle) {
  if (handle == 0 || handle > kLastHandle || handle >= nextFresh_) return;
  released_.push_back(handle);
}

}  // namespace platform
