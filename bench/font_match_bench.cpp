// Matching the icon's face as a start does it: with no match cache file (fontconfig
// loads its configuration, matches, is released again, and the answer is stored) against
// a start whose cache holds the answer (the file read, the configuration's places and the
// font file looked at). Opening the face with FreeType, the same either way, is left out.
// The first start of a process also pays for loading libfontconfig itself, once; the
// warm-up match here takes that out of both figures.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/gdi/font_config_stamp.h"
#include "platform/gdi/font_match.h"
#include "platform/gdi/font_match_cache.h"

namespace {

const platform::FontMatchKey kIconFace{"ARIAL", 400, false};

class ScratchDirectory {
 public:
  ScratchDirectory() {
    char pattern[] = "/tmp/horlogix-font-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string cacheFile() const { return path_ + "/horlogix/font-matches"; }

 private:
  std::string path_;
};

void BM_FirstMatchCacheMiss(benchmark::State& state) {
  ScratchDirectory scratch;
  platform::FontMatch match;
  platform::matchFont(kIconFace, nullptr, &match);  // loads the library
  for (auto _ : state) {
    unlink(scratch.cacheFile().c_str());
    platform::FontMatchCache cache(scratch.cacheFile(), platform::fontConfigPlaces());
    if (!platform::matchFont(kIconFace, &cache, &match)) state.SkipWithError("no font matches");
    benchmark::DoNotOptimize(match.file.data());
  }
}
BENCHMARK(BM_FirstMatchCacheMiss)->Unit(benchmark::kMillisecond);

void BM_FirstMatchCacheHit(benchmark::State& state) {
  ScratchDirectory scratch;
  platform::FontMatch match;
  {
    platform::FontMatchCache cache(scratch.cacheFile(), platform::fontConfigPlaces());
    platform::matchFont(kIconFace, &cache, &match);
  }
  if (!platform::FontMatchCache(scratch.cacheFile(), platform::fontConfigPlaces()).find(kIconFace)) {
    state.SkipWithError("the cache does not hit");
  }
  for (auto _ : state) {
    platform::FontMatchCache cache(scratch.cacheFile(), platform::fontConfigPlaces());
    if (!platform::matchFont(kIconFace, &cache, &match)) state.SkipWithError("no font matches");
    benchmark::DoNotOptimize(match.file.data());
  }
}
BENCHMARK(BM_FirstMatchCacheHit)->Unit(benchmark::kMicrosecond);

}  // namespace
