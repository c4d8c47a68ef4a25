// Cost of the profile calls on a settings file like the program's own (twenty keys in
// six sections), against the floor of any read: opening, reading and closing the same
// file. ProfileReadAgainstBareRead measures both alternately in one loop and reports
// their ratio as the counter "ratio". A write is set against a bare atomic replacement
// (temporary file, fsync, rename) of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/settings_directory.h"
#include "platform/win16.h"

namespace {

constexpr const char* kSettingsText =
    "[Alarm]\nAlarmTime=07:30\nReminderText=Water the plants\n\n"
    "[Sound]\nEnableAlarmChimes=No\nEnableHourlyChimes=Yes\nSoundCard=Yes\nInternalSounds=Yes\n"
    "HourlyWavFile=\nAlarmWavFile=/home/user/sounds/alarm.wav\n\n"
    "[Chimes]\nAlarmChimes=3\nHourlyChimes=Based on hour\n\n"
    "[Display]\nShowFreeMemory=No\nShowFreeResources=No\nShowCurrentTime=Yes\nUse12HourFormat=No\n\n"
    "[Iconic Display]\nValueInit=RealTime\nValueType=Absolute\n\n"
    "[Icon]\nAlwaysOnTop=No\nHideIcon=No\nX=120\nY=-4\n";

// A settings directory of its own holding the file, for the life of one benchmark.
class SettingsFile {
 public:
  SettingsFile() {
    char pattern[] = "/tmp/horlogix-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/horlogix.ini";
    if (FILE* file = std::fopen(path_.c_str(), "w")) {
      std::fputs(kSettingsText, file);
      std::fclose(file);
    }
    platform::setSettingsDirectory(dir_);
  }
  ~SettingsFile() {
    platform::setSettingsDirectory("");
    std::filesystem::remove_all(dir_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

void bareRead(const std::string& path) {
  char buffer[4096];
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (read(fd, buffer, sizeof buffer) > 0) benchmark::DoNotOptimize(buffer);
  close(fd);
}

void profileRead() {
  char value[128];
  // Y is the last key of the last section: the whole file is scanned.
  benchmark::DoNotOptimize(GetPrivateProfileString("Icon", "Y", "", value, sizeof value, "horlogix.ini"));
}

void BM_GetPrivateProfileString(benchmark::State& state) {
  SettingsFile file;
  for (auto _ : state) profileRead();
}
BENCHMARK(BM_GetPrivateProfileString);

void BM_OpenReadClose(benchmark::State& state) {
  SettingsFile file;
  for (auto _ : state) bareRead(file.path());
}
BENCHMARK(BM_OpenReadClose);

void BM_ProfileReadAgainstBareRead(benchmark::State& state) {
  SettingsFile file;
  using Clock = std::chrono::steady_clock;
  Clock::duration profile{}, bare{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    profileRead();
    const auto t1 = Clock::now();
    bareRead(file.path());
    const auto t2 = Clock::now();
    profile += t1 - t0;
    bare += t2 - t1;
  }
  state.counters["ratio"] = static_cast<double>(profile.count()) / static_cast<double>(bare.count());
}
BENCHMARK(BM_ProfileReadAgainstBareRead);

// Each write changes the value, so every iteration rewrites the file (with its fsync).
void BM_WritePrivateProfileString(benchmark::State& state) {
  SettingsFile file;
  long n = 0;
  char value[16];
  for (auto _ : state) {
    std::snprintf(value, sizeof value, "%ld", n++ % 1000);
    benchmark::DoNotOptimize(WritePrivateProfileString("Icon", "X", value, "horlogix.ini"));
  }
}
BENCHMARK(BM_WritePrivateProfileString)->Unit(benchmark::kMicrosecond);

// The floor of any atomic replacement of the same file: write a temporary copy, fsync it
// and rename it over the old one.
void BM_BareAtomicReplace(benchmark::State& state) {
  SettingsFile file;
  const std::string temp = file.path() + ".new";
  const std::size_t length = std::char_traits<char>::length(kSettingsText);
  for (auto _ : state) {
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(write(fd, kSettingsText, length));
    fsync(fd);
    close(fd);
    rename(temp.c_str(), file.path().c_str());
  }
}
BENCHMARK(BM_BareAtomicReplace)->Unit(benchmark::kMicrosecond);

// The program saves every key on every save; a value that is already there costs a read.
void BM_WritePrivateProfileStringUnchanged(benchmark::State& state) {
  SettingsFile file;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WritePrivateProfileString("Icon", "X", "120", "horlogix.ini"));
  }
}
BENCHMARK(BM_WritePrivateProfileStringUnchanged);

}  // namespace
