// The icon paint of one tick, as the program does it once a second, against a floor that
// only fills the two black boxes. Both run in the same process, so their ratio is what to
// compare across machines. Each benchmark also reports the heap allocations per iteration
// (counted by a replaced global operator new), which must be 0 once the font cache is warm.
#include <benchmark/benchmark.h>

#include <cstring>

#include "allocation_counter.h"

#include "platform/gdi/device_context.h"
#include "platform/pixels/surface.h"
#include "platform/win16.h"



namespace {

constexpr RECT kUpperBox{4, 4, 32, 17};
constexpr RECT kLowerBox{4, 19, 32, 32};

void paintIconFigures(platform::Surface& surface, const char* resources, const char* memory) {
  HDC dc = platform::openSurfaceDC(surface, RECT{0, 0, 36, 36});
  SetMapMode(dc, MM_TEXT);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  HFONT font = CreateFont(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                          CLIP_TT_ALWAYS, PROOF_QUALITY, VARIABLE_PITCH, "ARIAL");
  HGDIOBJ previous = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 0));
  SetBkColor(dc, RGB(0, 0, 0));
  ExtTextOut(dc, 18, 5, ETO_OPAQUE, &kUpperBox, resources, static_cast<UINT>(std::strlen(resources)), nullptr);
  SetTextColor(dc, RGB(0, 255, 0));
  ExtTextOut(dc, 17, 20, ETO_OPAQUE, &kLowerBox, memory, static_cast<UINT>(std::strlen(memory)), nullptr);
  SelectObject(dc, previous);
  DeleteObject(font);
  platform::closeSurfaceDC(dc);
}

void fillBox(platform::Surface& surface, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    std::memset(&surface.pixels[static_cast<std::size_t>(y) * surface.width + box.left], 0,
                sizeof(std::uint32_t) * static_cast<std::size_t>(box.right - box.left));
  }
}

void reportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_IconPaintSequence(benchmark::State& state) {
  platform::Surface surface;
  surface.resize(48, 52, 0);
  paintIconFigures(surface, "71%", "5120");  // warms the font and glyph caches
  long before = allocationCount();
  for (auto _ : state) {
    paintIconFigures(surface, "71%", "5120");
    benchmark::DoNotOptimize(surface.pixels.data());
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_IconPaintSequence);

void BM_FillBoxesFloor(benchmark::State& state) {
  platform::Surface surface;
  surface.resize(48, 52, 0);
  long before = allocationCount();
  for (auto _ : state) {
    fillBox(surface, kUpperBox);
    fillBox(surface, kLowerBox);
    benchmark::DoNotOptimize(surface.pixels.data());
    benchmark::ClobberMemory();
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_FillBoxesFloor);

}  // namespace
