/*
 * Counts up through the range first, then serves released handles from the front of a queue.
 */
#include "platform/core/handle_allocator.h"

namespace platform {

HANDLE HandleAllocator::take() {
  if (nextFresh_ != 0 && nextFresh_ <= last_) return nextFresh_++;
  if (released_.empty()) return 0;
  HANDLE handle = released_.front();
  released_.pop_front();
  return handle;
}

void HandleAllocator::release(HANDLE handle) {
  // Handles outside the range or not yet handed out are ignored, so they do not enter the queue.
  if (handle < first_ || handle > last_ || handle >= nextFresh_) return;
  released_.push_back(handle);
}

void HandleAllocator::limitTo(HANDLE first, HANDLE last) {
  if (first == first_ && last == last_) return;
  first_ = first == 0 ? 1 : first;
  last_ = last > kLastHandle ? kLastHandle : last;
  nextFresh_ = first_;
  released_.clear();
}

}  // namespace platform
