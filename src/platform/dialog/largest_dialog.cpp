#include "platform/dialog/largest_dialog.h"

#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/kernel/resource_table.h"
#include "platform/win16.h"

namespace platform {
namespace {

// The nominal base units (8 x 16 pixels): the font is not loaded for this, and a
// measured face only ever widens them a little.
constexpr int kPixelsPerUnitX = 2;
constexpr int kPixelsPerUnitY = 2;

}  // namespace

void largestDialogSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  forEachResource("DIALOG", [&](const ResourceEntry& entry) {
    if (entry.data == nullptr) return;
    const auto* t = reinterpret_cast<const DLGTEMPLATE*>(entry.data);
    *width = std::max(*width, std::max(t->cx, 0) * kPixelsPerUnitX);
    *height = std::max(*height, std::max(t->cy, 0) * kPixelsPerUnitY);
  });
}

void fitScaleToLargestDialog() {
  int width = 0;
  int height = 0;
  largestDialogSize(&width, &height);
  if (width > 0 && height > 0) backend().fitScaleTo(width, height);
}

}  // namespace platform
