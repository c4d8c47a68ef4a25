// libsndfile, opened the first time a sound is decoded rather than at start: it and the
// codec libraries it pulls in (FLAC, Vorbis, Opus, MPEG...) cost start-up time and
// memory an idle clock does not need. <sndfile.h> still gives the types and constants.
#pragma once

#include <sndfile.h>

namespace platform {

struct SndfileLibrary {
  decltype(&sf_open_fd) open_fd;
  decltype(&sf_open_virtual) open_virtual;
  decltype(&sf_readf_float) readf_float;
  decltype(&sf_close) close;
};

// The functions, or null when libsndfile.so.1 cannot be opened or lacks one of them (said
// once on stderr). Opened once per process, safe to call from any thread.
const SndfileLibrary* sndfileLibrary();

}  // namespace platform
