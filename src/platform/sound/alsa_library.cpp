/*
 * Resolves the libasound calls that playback needs into one static table and hands out its
 * address. The first alsaLibrary call runs openAlsa, and its result, table or null, serves every
 * later call.
 */
#include "platform/sound/alsa_library.h"

#include "platform/kernel/shared_library.h"
#include "platform/sound/sound_library_missing.h"

namespace platform {
namespace {

void discardAlsaError(const char*, int, const char*, int, const char*, ...) {}

const AlsaLibrary* openAlsa() {
  SharedLibrary library("libasound.so.2");
  static AlsaLibrary functions{};
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
  // The chain stops at the first symbol not found; the partly filled table then stays hidden
  // behind the null result.
  if (library.resolve("snd_lib_error_set_handler", setErrorHandler) &&
      library.resolve("snd_pcm_open", functions.pcm_open) &&
      library.resolve("snd_pcm_nonblock", functions.pcm_nonblock) &&
      library.resolve("snd_pcm_set_params", functions.pcm_set_params) &&
      library.resolve("snd_pcm_writei", functions.pcm_writei) &&
      library.resolve("snd_pcm_wait", functions.pcm_wait) &&
      library.resolve("snd_pcm_recover", functions.pcm_recover) &&
      library.resolve("snd_pcm_drain", functions.pcm_drain) &&
      library.resolve("snd_pcm_close", functions.pcm_close)) {
    setErrorHandler(discardAlsaError);
    return &functions;
  }
  reportSoundLibraryMissing(library.error(), "sounds play as the bell", "libasound2");
  return nullptr;
}

}  // namespace

const AlsaLibrary* alsaLibrary() {
  // A null is kept too, so a failed load is neither retried nor reported again.
  static const AlsaLibrary* const loaded = openAlsa();
  return loaded;
}

}  // namespace platform
