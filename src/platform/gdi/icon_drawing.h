// Icons: LoadIcon finds an "ICON" resource and decodes its image once; DrawIcon copies the
// pixels into a context as they are (the icons have no transparent pixels).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win16.h"

namespace platform {

// The decoded pixels (0x00RRGGBB, top row first) of a loaded icon; false for any other handle.
bool iconPixels(HICON icon, const std::uint32_t** pixels, int* width, int* height);
// The resource name a loaded icon came from (another instance loads it by that name);
// empty for any other handle.
std::string iconResourceName(HICON icon);

}  // namespace platform
