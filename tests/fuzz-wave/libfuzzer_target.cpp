// libFuzzer entry: each input goes through the same checks as the random driver.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "wave_input_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    static const std::string scratch = "/tmp/horlogix-fuzz-wave-" + std::to_string(getpid()) + ".wav";
    fuzz_wave::setUpChecks(scratch);
    // A run that ends normally takes its scratch file with it; a crash leaves it beside
    // the crash's input.
    std::atexit([] { unlink(scratch.c_str()); });
    return true;
  }();
  (void)ready;
  fuzz_wave::checkWaveInput(data, size);
  return 0;
}
