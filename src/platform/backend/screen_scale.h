// The whole scale factor of a screen, from the desktop's Xft.dpi resource as desktop
// toolkits take it: 96 dpi is 1, 192 is 2, 288 is 3. A halfway value rounds down (144 is
// still 1: a 1.5 factor would blur the pixel art), anything above it up; a missing,
// malformed or absurd resource gives 1.
#pragma once

namespace platform {

constexpr int kMaxScreenScale = 8;

// `resources` is the resource manager string (lines "name:\tvalue"); null for none.
int screenScaleFromResources(const char* resources);

// The factor lowered, one step at a time, until a window of width x height pixels of the
// program, with the window manager's frame around it (frameWidth, frameHeight device
// pixels), fits the work area; 1 at the least. A dialog taller than the screen would put
// its buttons out of the mouse's reach.
int scaleThatFits(int scale, int width, int height, int areaWidth, int areaHeight, int frameWidth,
                  int frameHeight);

}  // namespace platform
