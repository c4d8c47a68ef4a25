#include "platform/kernel/zone_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

long offsetSeconds() {
  std::time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

// Waits up to a second for the watch to report something, and takes it in.
bool reported(ZoneWatch& watch) {
  pollfd fd{watch.descriptor(), POLLIN, 0};
  if (poll(&fd, 1, 1000) != 1) return false;
  watch.takeEvents();
  return true;
}

class ZoneWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (hadTz_) savedTz_ = tz;
    char pattern[] = "/tmp/zone-watch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    utc_ = contents("/usr/share/zoneinfo/UTC");
    tokyo_ = contents("/usr/share/zoneinfo/Asia/Tokyo");
    ASSERT_FALSE(utc_.empty());
    ASSERT_FALSE(tokyo_.empty());
    writeFile(dir_ / "utc", utc_);
    writeFile(dir_ / "tokyo", tokyo_);
    fs::create_symlink(dir_ / "utc", dir_ / "localtime");
    unsetenv("TZ");
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    fs::remove_all(dir_);
  }
  // Whether the watch asks for a lookup now, and only once.
  static bool asksOnce(ZoneWatch& watch) {
    bool asks = watch.mustLookUp(0);
    tzset();
    EXPECT_FALSE(watch.mustLookUp(0)) << "asked again with nothing new";
    return asks;
  }

  fs::path dir_;
  std::string utc_;
  std::string tokyo_;
  bool hadTz_ = false;
  std::string savedTz_;
};

// The watched file stands for /etc/localtime, which glibc reads while TZ is unset.
TEST_F(ZoneWatchTest, EveryWayTheZoneFileChangesIsReportedAndNothingElse) {
  ZoneWatch watch(dir_ / "localtime");
  ASSERT_GE(watch.descriptor(), 0) << "inotify is not available here";
  EXPECT_TRUE(asksOnce(watch));  // the first reading of the time looks the zone up

  // Other files beside the link come and go: nothing to look up.
  writeFile(dir_ / "notes.txt", "x");
  fs::remove(dir_ / "notes.txt");
  if (reported(watch)) {
    EXPECT_FALSE(asksOnce(watch));
  }

  // The link is pointed elsewhere, as timedatectl does: a new link renamed over it.
  fs::create_symlink(dir_ / "tokyo", dir_ / "localtime.new");
  fs::rename(dir_ / "localtime.new", dir_ / "localtime");
  ASSERT_TRUE(reported(watch));
  EXPECT_TRUE(asksOnce(watch));

  // The file it now leads to is written over in place...
  writeFile(dir_ / "tokyo", utc_);
  ASSERT_TRUE(reported(watch));
  EXPECT_TRUE(asksOnce(watch));

  // ...or replaced by a new file renamed onto its name, as a tzdata upgrade does.
  writeFile(dir_ / "tokyo.new", tokyo_);
  fs::rename(dir_ / "tokyo.new", dir_ / "tokyo");
  ASSERT_TRUE(reported(watch));
  EXPECT_TRUE(asksOnce(watch));

  // The file it used to lead to changes: no longer the zone, nothing to look up.
  writeFile(dir_ / "utc", tokyo_);
  if (reported(watch)) {
    EXPECT_FALSE(asksOnce(watch));
  }
}

// With TZ set glibc reads its zone again only for a new value: each new value is looked
// up once, at once, with no event needed, and takes effect.
TEST_F(ZoneWatchTest, ANewTzIsLookedUpOnce) {
  ZoneWatch watch(dir_ / "localtime");
  setenv("TZ", "UTC0", 1);
  EXPECT_TRUE(asksOnce(watch));
  EXPECT_EQ(offsetSeconds(), 0);
  setenv("TZ", "EAST-3", 1);
  EXPECT_TRUE(asksOnce(watch));
  EXPECT_EQ(offsetSeconds(), 3 * 3600);
  unsetenv("TZ");
  EXPECT_TRUE(asksOnce(watch));
}

// The local time is read many times a second; each way a program can give TZ a new value
// takes effect at the very next reading, within the same second.
TEST_F(ZoneWatchTest, LocalTimeFollowsEveryWayTzIsChanged) {
  ZoneWatch watch(dir_ / "localtime");
  auto offsetMs = [&watch] {
    timespec before{};
    clock_gettime(CLOCK_REALTIME, &before);
    std::int64_t local = watch.localNowMs();
    std::int64_t real = static_cast<std::int64_t>(before.tv_sec) * 1000 + before.tv_nsec / 1'000'000;
    return static_cast<double>(local - real);  // the two clock reads lie microseconds apart
  };
  static char putTz[] = "TZ=EAST-5";  // putenv keeps this very string in the environment
  struct Step {
    const char* what;
    void (*change)();
    double expectedMs;
  };
  const Step steps[] = {
      {"setenv TZ", [] { setenv("TZ", "UTC0", 1); }, 0},
      {"setenv TZ anew", [] { setenv("TZ", "EAST-3", 1); }, 3 * 3600'000},
      {"another variable added", [] { setenv("HORLOGIX_ZONE_TEST", "1", 1); }, 3 * 3600'000},
      {"putenv", [] { putenv(putTz); }, 5 * 3600'000},
      {"the put string written over", [] { putTz[8] = '7'; }, 7 * 3600'000},
      {"another variable removed", [] { unsetenv("HORLOGIX_ZONE_TEST"); }, 7 * 3600'000},
      {"setenv over the put string", [] { setenv("TZ", "WEST+2", 1); }, -2 * 3600'000},
      {"TZ unset: the zone file (UTC)", [] { unsetenv("TZ"); }, 0},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_NEAR(offsetMs(), step.expectedMs, 100.0) << "after: " << step.what;
    EXPECT_NEAR(offsetMs(), step.expectedMs, 100.0) << "read again after: " << step.what;
  }
}

// The offset is worked out once a minute, except in a minute in which the zone changes
// it: a zone made to change its offset two seconds from now, at whatever second of the
// minute that is, is followed at that very second.
TEST_F(ZoneWatchTest, LocalTimeChangesOffsetAtTheSecondTheZoneDoes) {
  ZoneWatch watch(dir_ / "localtime");
  std::time_t change = std::time(nullptr) + 2;
  tm utc{};
  gmtime_r(&change, &utc);
  if (utc.tm_hour == 23 && utc.tm_min == 59 && utc.tm_sec >= 50) {
    sleep(12);  // a change that would fall on the next day: take one later today
    change = std::time(nullptr) + 2;
    gmtime_r(&change, &utc);
  }
  // Jn days count 1..365 and never Feb 29; the zone's standard time is UTC.
  const int year = utc.tm_year + 1900;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int day = utc.tm_yday + 1 - (leap && utc.tm_yday >= 59 ? 1 : 0);
  char tz[64];
  std::snprintf(tz, sizeof tz, "AAA0BBB-1,J%d/%02d:%02d:%02d,J%d/0", day, utc.tm_hour, utc.tm_min,
                utc.tm_sec, day % 365 + 1 == day ? 1 : (day + 180) % 365 + 1);
  setenv("TZ", tz, 1);
  int before = 0, after = 0;
  while (std::time(nullptr) <= change + 1) {
    timespec start{}, end{};
    clock_gettime(CLOCK_REALTIME, &start);
    const std::int64_t local = watch.localNowMs();
    clock_gettime(CLOCK_REALTIME, &end);
    if (start.tv_sec != end.tv_sec) continue;  // the reading straddles a second
    const std::int64_t offsetS = local / 1000 - start.tv_sec;
    EXPECT_EQ(offsetS, start.tv_sec >= change ? 3600 : 0) << tz << " at " << start.tv_sec - change
                                                          << " s from the change";
    (start.tv_sec >= change ? after : before)++;
    usleep(20'000);
  }
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
}

}  // namespace
}  // namespace platform
