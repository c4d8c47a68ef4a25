/*
 * Fills a static table with the libsndfile calls that decoding uses; the first sndfileLibrary call
 * loads it and later calls share the result.
 */
#include "platform/sound/sndfile_library.h"

#include "platform/kernel/shared_library.h"
#include "platform/sound/sound_library_missing.h"

namespace platform {
namespace {

const SndfileLibrary* openSndfile() {
  SharedLibrary library("libsndfile.so.1");
  static SndfileLibrary functions{};
  if (library.resolve("sf_open_fd", functions.open_fd) &&
      library.resolve("sf_open_virtual", functions.open_virtual) &&
      library.resolve("sf_readf_float", functions.readf_float) &&
      library.resolve("sf_close", functions.close)) {
    return &functions;
  }
  reportSoundLibraryMissing(library.error(), "sounds play as the default tone", "libsndfile1");
  return nullptr;
}

}  // namespace

const SndfileLibrary* sndfileLibrary() {
  // Concurrent first calls wait for one load; a null stays for good, so later decodes fail without
  // another attempt.
  static const SndfileLibrary* const loaded = openSndfile();
  return loaded;
}

}  // namespace platform
