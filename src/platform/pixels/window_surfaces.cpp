#include "platform/pixels/window_surfaces.h"

namespace platform {
namespace {

constexpr WindowSurfaces kNoWindows{
    [](HWND) -> Surface* { return nullptr; },
    [](HWND, ControlArea*) { return false; },
    [](HWND) -> HICON { return 0; },
    [](HWND) -> HBRUSH { return 0; },
    [](HWND) { return std::string(); },
    [](HWND) {},
};

// Initialized from a constant, so even calls during static initialization find no null function
// pointers.
WindowSurfaces gSurfaces = kNoWindows;

}  // namespace

void installWindowSurfaces(const WindowSurfaces& surfaces) { gSurfaces = surfaces; }

const WindowSurfaces& windowSurfaces() { return gSurfaces; }

}  // namespace platform
