// The short display form of memory figures: kilobytes up to five digits, then whole
// megabytes ("M"), then whole gigabytes ("G"), the sign kept.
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
      {8388608, "8192M", true},
      {102399999, "99999M", true},
      {102400000, "97G", true},  // 100000 MB
      {INT32_MAX, "2047G", true},
      {INT32_MIN, "-2048G", true},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(FormatShortMemory(c.kb, buffer), c.unit) << c.kb;
    EXPECT_STREQ(buffer, c.text) << c.kb;
    EXPECT_LE(std::strlen(buffer), 7u) << "must fit 8 bytes with its zero: " << c.kb;
  }
}

TEST(MemoryShortForm, DifferencesSaturate) {
  EXPECT_EQ(SaturatingDifference(INT32_MAX, -1), INT32_MAX);
  EXPECT_EQ(SaturatingDifference(INT32_MIN, 1), INT32_MIN);
  EXPECT_EQ(SaturatingDifference(5120, 5200), -80);
}

}  // namespace
