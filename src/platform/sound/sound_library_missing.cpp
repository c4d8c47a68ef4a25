/*
 * Formats one stderr line; saying it once per library rests on the loaders, which keep their
 * result.
 */
#include "platform/sound/sound_library_missing.h"

#include <cstdio>

namespace platform {

void reportSoundLibraryMissing(const std::string& reason, const char* consequence,
                               const char* package) {
  std::fprintf(stderr, "horlogix: %s: %s (install %s)\n", consequence, reason.c_str(), package);
}

}  // namespace platform
