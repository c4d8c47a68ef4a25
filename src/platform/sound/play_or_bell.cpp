/*
 * Plays the sound to its end, or rings the bell on any failure, even midway.
 */
#include "platform/sound/play_or_bell.h"

#include "platform/sound/audio_output.h"

namespace platform {

bool playOrBell(Backend& backend, const PcmSound& sound) {
  if (playOnDefaultDevice(sound)) return true;
  backend.bell();
  return false;
}

}  // namespace platform
