// The file picker's listing of a directory of 10,000 files (half of them matching the
// filter), next to the floor any listing pays: reading the directory's names once.
// The listing reads each name, matches it against the filter, and sorts both lists.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "allocation_counter.h"
#include "platform/commdlg/picker_model.h"

namespace {

const std::string& bigDirectory() {
  static const std::string dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "horlogix-bench-picker-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    for (int i = 0; i < 10000; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/sound-%05d.%s", (i * 7919) % 10000,
                    i % 2 == 0 ? "wav" : "txt");
      std::ofstream(pattern + name);
    }
    for (int i = 0; i < 20; ++i) std::filesystem::create_directory(pattern + "/dir-" + std::to_string(i));
    std::atexit([] { std::filesystem::remove_all(bigDirectory()); });
    return pattern;
  }();
  return dir;
}

void BM_ReadDirectoryFloor(benchmark::State& st) {
  const std::string& dir = bigDirectory();
  for (auto _ : st) {
    DIR* handle = opendir(dir.c_str());
    long n = 0;
    while (const dirent* entry = readdir(handle)) n += entry->d_name[0];
    closedir(handle);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadDirectoryFloor)->Unit(benchmark::kMillisecond);

void BM_PickerListing10000Files(benchmark::State& st) {
  platform::PickerRequest request;
  request.initialDirectory = bigDirectory();
  request.patterns = "*.wav";
  long before = allocationCount();
  std::size_t files = 0;
  for (auto _ : st) {
    platform::PickerModel picker(request);
    files = picker.listing().files.size();
    benchmark::DoNotOptimize(files);
  }
  st.counters["files"] = static_cast<double>(files);
  st.counters["allocs_per_listing"] = benchmark::Counter(
      static_cast<double>(allocationCount() - before) / static_cast<double>(st.iterations()));
}
BENCHMARK(BM_PickerListing10000Files)->Unit(benchmark::kMillisecond);

}  // namespace
