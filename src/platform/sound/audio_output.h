// Real audio output: a decoded sound played to its end on the ALSA default device.
#pragma once

#include <functional>

#include "platform/sound/pcm_sound.h"

namespace platform {

// Returns false, quietly (nothing on stderr), when the device cannot be opened or the
// sound cannot be written. The sound goes out in pieces of at most kPlayPieceMs, and
// `betweenPieces` (if any) runs after each: the caller's other duties while the device
// plays (answering the window manager's pings).
constexpr int kPlayPieceMs = 40;
bool playOnDefaultDevice(const PcmSound& sound, const std::function<void()>& betweenPieces = {});

}  // namespace platform
