// libasound, opened the first time a sound is played rather than at start, so an idle
// clock neither waits for it nor holds it. <alsa/asoundlib.h> still gives the types and
// constants.
#pragma once

#include <alsa/asoundlib.h>

namespace platform {

struct AlsaLibrary {
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_nonblock) pcm_nonblock;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_wait) pcm_wait;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_drain) pcm_drain;
  decltype(&snd_pcm_close) pcm_close;
};

// The functions, or null when libasound.so.2 cannot be opened or lacks one of them (said
// once on stderr). Opened once per process, safe to call from any thread. ALSA's own
// error messages are silenced before the functions are handed out: ALSA writes them to
// stderr by default, and the program writes no log.
const AlsaLibrary* alsaLibrary();

}  // namespace platform
