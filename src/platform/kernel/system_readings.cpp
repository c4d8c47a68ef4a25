/*
 * Answers two system queries from the backend, ignoring their argument and holding percentages
 * within 0 to 100.
 */
#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/win16.h"

std::uint64_t GetFreeSpace(UINT) { return platform::backend().freeMemoryBytes(); }

UINT GetFreeSystemResources(UINT) {
  return static_cast<UINT>(std::clamp(platform::backend().freeResourcesPercent(), 0, 100));
}
