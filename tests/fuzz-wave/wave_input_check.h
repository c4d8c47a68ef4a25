// One fuzz input through every way a sound reaches the decoder: as a memory image, as a
// resource image played with sndPlaySound, and as a file. Aborts (so the fuzzer or the
// driver reports it) when a play does not end in exactly one sound: the input itself
// when it decodes, the default sound when it does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_wave {

// Installs the recording backend and the resource table the checks use; once.
void setUpChecks(const std::string& scratchFile);
void checkWaveInput(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_wave
