// libFuzzer entry: each input goes through the same checks as the random driver.
#include <unistd.h>

#include <string>

#include "wave_input_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzz_wave::setUpChecks("/tmp/horlogix-fuzz-wave-" + std::to_string(getpid()) + ".wav");
    return true;
  }();
  (void)ready;
  fuzz_wave::checkWaveInput(data, size);
  return 0;
}
