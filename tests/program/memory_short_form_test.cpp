// The short display form of memory figures: kilobytes up to five digits, then whole
// megabytes ("M"), then gigabytes with a decimal, then whole gigabytes ("G"), the sign
// kept, never more than five characters and a sign.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "tick/value_model.h"

namespace {

struct Case {
  std::int32_t kb;
  const char* text;
  bool unit;
};

TEST(MemoryShortForm, Table) {
  const Case cases[] = {
      {0, "0", false},
      {640, "640", false},
      {99999, "99999", false},
      {-99999, "-99999", false},
      {100000, "97M", true},  // 97.6 MB, rounded down
      {-100000, "-97M", true},
      {1023999, "999M", true},
      {1024000, "0.9G", true},  // 1000 MB
      {8388608, "8.0G", true},
      {34097152, "32.5G", true},  // 33298 MB, a machine with 32 GB free
      {-34097152, "-32.5G", true},
      {104857599, "99.9G", true},
      {104857600, "100G", true},
      {INT32_MAX, "2047G", true},
      {INT32_MIN, "-2048G", true},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(FormatShortMemory(c.kb, buffer), c.unit) << c.kb;
    EXPECT_STREQ(buffer, c.text) << c.kb;
    EXPECT_LE(std::strlen(buffer), c.kb < 0 ? 6u : 5u) << "must stay short: " << c.kb;
  }
}

TEST(MemoryShortForm, DifferencesSaturate) {
  EXPECT_EQ(SaturatingDifference(INT32_MAX, -1), INT32_MAX);
  EXPECT_EQ(SaturatingDifference(INT32_MIN, 1), INT32_MIN);
  EXPECT_EQ(SaturatingDifference(5120, 5200), -80);
}

}  // namespace
