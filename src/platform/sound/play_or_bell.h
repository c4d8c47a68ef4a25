// How a backend with a real desktop plays a sound: on the ALSA default device, and when
// that cannot be opened (no sound card, no sound server), the display's bell instead,
// so that a chime is never silently lost.
#pragma once

#include "platform/backend/backend.h"
#include "platform/sound/pcm_sound.h"

namespace platform {

// True when the sound was played; false when the bell rang in its place.
bool playOrBell(Backend& backend, const PcmSound& sound);

}  // namespace platform
