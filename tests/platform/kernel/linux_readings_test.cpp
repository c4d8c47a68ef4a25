// Readings of the live system: their ranges, and that they follow the system.
#include "platform/kernel/linux_readings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace platform {
namespace {

TEST(LinuxReadings, MemAvailableMatchesMeminfo) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit && key != "MemAvailable:") {
  }
  ASSERT_EQ(key, "MemAvailable:");
  std::uint64_t bytes = readMemAvailableBytes();
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(bytes % 1024, 0u);
  // Memory moves between two reads; a tenth of it is far beyond what a test sees move.
  double expected = static_cast<double>(kilobytes) * 1024.0;
  EXPECT_NEAR(static_cast<double>(bytes), expected, expected / 10);
}

TEST(LinuxReadings, FreeResourcesIsAPercentNoHigherThanFreeMemory) {
  std::ifstream meminfo("/proc/meminfo");
  std::uint64_t total = 0;
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value >> unit)
    if (key == "MemTotal:") total = value;
  ASSERT_GT(total, 0u);
  int percent = readFreeResourcesPercent();
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
  // The scarcest pool is at most as free as memory is.
  int memoryPercent = static_cast<int>(readMemAvailableBytes() / 1024 * 100 / total);
  EXPECT_LE(percent, memoryPercent + 1);
}

}  // namespace
}  // namespace platform
