// The whole scale factor of a screen, from the desktop's Xft.dpi resource as desktop
// toolkits take it: 96 dpi is 1, 192 is 2, 288 is 3. A halfway value rounds down (144 is
// still 1: a 1.5 factor would blur the pixel art), anything above it up; a missing,
// malformed or absurd resource gives 1.
#pragma once

namespace platform {

constexpr int kMaxScreenScale = 8;

// `resources` is the resource manager string (lines "name:\tvalue"); null for none.
int screenScaleFromResources(const char* resources);

}  // namespace platform
