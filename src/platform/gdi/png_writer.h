// Writes a surface as an 8-bit RGB PNG, for a human to look at what was painted.
#pragma once

#include <string>

#include "platform/pixels/surface.h"

namespace platform {

// False when the surface is empty or the file cannot be written.
bool writePng(const Surface& surface, const std::string& path);

}  // namespace platform
