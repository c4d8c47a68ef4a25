// Real audio output: a decoded sound played to its end on the ALSA default device.
#pragma once

#include "platform/sound/pcm_sound.h"

namespace platform {

// Returns false, quietly (nothing on stderr), when the device cannot be opened or the
// sound cannot be written.
bool playOnDefaultDevice(const PcmSound& sound);

}  // namespace platform
