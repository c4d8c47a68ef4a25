// Icons: LoadIcon finds an "ICON" resource and decodes its image once; DrawIcon copies the
// pixels into a context as they are (the icons have no transparent pixels).
#pragma once

#include <cstdint>

#include "platform/win16.h"

namespace platform {

// The decoded pixels (0x00RRGGBB, top row first) of a loaded icon; false for any other handle.
bool iconPixels(HICON icon, const std::uint32_t** pixels, int* width, int* height);

}  // namespace platform
