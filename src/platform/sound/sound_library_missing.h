// The one line said on stderr when a sound library cannot be used: which library, the
// runtime linker's reason, what the program does instead and which package to install.
// Each loader says it once, the first time it is asked for, never per sound.
#pragma once

#include <string>

namespace platform {

void reportSoundLibraryMissing(const std::string& reason, const char* consequence,
                               const char* package);

}  // namespace platform
