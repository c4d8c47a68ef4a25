// The icon paint of one tick, as the program does it once a second, against a floor that
// only fills the two black boxes. Both run in the same process, so their ratio is what to
// compare across machines. Each benchmark also reports the heap allocations per iteration
// (counted by a replaced global operator new), which must be 0 once the font cache is warm.
#include <benchmark/benchmark.h>

#include <cstring>

#include "allocation_counter.h"

#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/fontconfig_library.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/glyph_drawing.h"
#include "platform/gdi/text_decoding.h"
#include "platform/gdi/text_shaping.h"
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

// A Latin line of a dialog or box, through the paths the program draws text with now
// (which tell first whether the line needs shaping) and through the same paths as they
// were before lines were shaped (the references): the ratios are the cost of the check.
constexpr char kLatinLine[] = "Call the dentist back before noon, then bring the blue folder - 12:30";

// ExtTextOut as it drew before lines were shaped (no opaque box, no explicit advances):
// the line measured for its alignment, then drawn glyph after glyph.
void previousExtTextOut(HDC dc, int x, int y, const char* text, int length) {
  platform::DeviceContext* context = platform::findDeviceContext(dc);
  const platform::RealizedFont* font = platform::fontOf(context->font);
  platform::Surface& surface = *context->surface;
  x += context->origin.x;
  y += context->origin.y;
  int width = 0;
  for (int i = 0; i < length;) width += font->glyph(platform::nextCharacter(text, length, &i)).advance;
  UINT align = context->textAlign;
  int penX = (align & TA_CENTER) == TA_CENTER ? x - width / 2 : (align & TA_RIGHT) == TA_RIGHT ? x - width : x;
  int baseline = y + font->ascent();
  std::uint32_t pixel = platform::toPixel(context->textColor);
  const platform::RealizedFont& ink = font->atScale(surface.scale);
  for (int i = 0; i < length;) {
    char32_t c = platform::nextCharacter(text, length, &i);
    const platform::Glyph& glyph = font->glyph(c);
    platform::drawGlyph(surface, context->clip, platform::inkGlyph(*font, ink, glyph, c), penX, baseline, pixel);
    penX += glyph.advance;
  }
}

void BM_LatinLinePreviousExtTextOutReference(benchmark::State& state) {
  platform::Surface surface;
  surface.resize(520, 20, 0xC0C0C0);
  HDC dc = platform::openSurfaceDC(surface, RECT{0, 0, 520, 20});
  HGDIOBJ previous = SelectObject(dc, platform::dialogFontHandle());
  int count = static_cast<int>(sizeof kLatinLine - 1);
  previousExtTextOut(dc, 2, 0, kLatinLine, count);
  long before = allocationCount();
  for (auto _ : state) {
    previousExtTextOut(dc, 2, 0, kLatinLine, count);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
  reportAllocations(state, before);
  SelectObject(dc, previous);
  platform::closeSurfaceDC(dc);
}
BENCHMARK(BM_LatinLinePreviousExtTextOutReference);

// The dialog painter as it drew before: glyph after glyph, in one pass.
void BM_LatinLinePreviousPainterReference(benchmark::State& state) {
  platform::Surface surface;
  surface.resize(520, 20, 0xC0C0C0);
  const platform::RealizedFont& font = *platform::dialogFont();
  const RECT clip{0, 0, 520, 20};
  int baseline = platform::dialogFontMetrics().ascent;
  int count = static_cast<int>(sizeof kLatinLine - 1);
  long before = allocationCount();
  for (auto _ : state) {
    int pen = 2;
    for (int i = 0; i < count;) {
      char32_t c = platform::nextCharacter(kLatinLine, count, &i);
      const platform::Glyph& glyph = font.glyph(c);
      platform::drawGlyph(surface, clip, glyph, pen, baseline, 0);
      pen += glyph.advance;
    }
    benchmark::DoNotOptimize(surface.pixels.data());
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_LatinLinePreviousPainterReference);

void BM_LatinLineThroughExtTextOut(benchmark::State& state) {
  platform::Surface surface;
  surface.resize(520, 20, 0xC0C0C0);
  HDC dc = platform::openSurfaceDC(surface, RECT{0, 0, 520, 20});
  HGDIOBJ previous = SelectObject(dc, platform::dialogFontHandle());
  UINT count = static_cast<UINT>(sizeof kLatinLine - 1);
  ExtTextOut(dc, 2, 0, 0, nullptr, kLatinLine, count, nullptr);
  long before = allocationCount();
  for (auto _ : state) {
    ExtTextOut(dc, 2, 0, 0, nullptr, kLatinLine, count, nullptr);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
  reportAllocations(state, before);
  SelectObject(dc, previous);
  platform::closeSurfaceDC(dc);
}
BENCHMARK(BM_LatinLineThroughExtTextOut);

void BM_LatinLineThroughDialogPainter(benchmark::State& state) {
  platform::Surface surface;
  surface.resize(520, 20, 0xC0C0C0);
  platform::Painter painter(surface, RECT{0, 0, 520, 20});
  long before = allocationCount();
  for (auto _ : state) {
    painter.text(2, 0, kLatinLine, 0);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_LatinLineThroughDialogPainter);

// For scale: a Hebrew line of the same length, shaped and ordered and drawn from the
// fallback face (the faces found once, before the loop).
void BM_HebrewLineShapedAndDrawn(benchmark::State& state) {
  platform::Surface surface;
  surface.resize(520, 20, 0xC0C0C0);
  platform::Painter painter(surface, RECT{0, 0, 520, 20});
  const char* line =
      "\u05D4\u05EA\u05E7\u05E9\u05E8 \u05DC\u05E8\u05D5\u05E4\u05D0 \u05D4\u05E9\u05D9\u05E0\u05D9\u05D9\u05DD "
      "\u05DC\u05E4\u05E0\u05D9 \u05D4\u05E6\u05D4\u05E8\u05D9\u05D9\u05DD - 12:30";
  painter.text(2, 0, line, 0);
  for (auto _ : state) {
    painter.text(2, 0, line, 0);
    benchmark::DoNotOptimize(surface.pixels.data());
  }
}
BENCHMARK(BM_HebrewLineShapedAndDrawn);

// The face for a character the dialog font lacks, once found: from memory, fontconfig
// never loaded again (the counter must stay 0).
void BM_FallbackLookupAfterTheFirst(benchmark::State& state) {
  const platform::RealizedFont& font = *platform::dialogFont();
  const char32_t letters[] = {0x05D0, 0x0627, 0x1F98A, 0x0301};
  for (char32_t c : letters) font.fallbackFor(c);
  int loads = platform::fontconfigLoads();
  for (auto _ : state) {
    for (char32_t c : letters) benchmark::DoNotOptimize(font.fallbackFor(c));
  }
  state.counters["fontconfig_loads"] = platform::fontconfigLoads() - loads;
}
BENCHMARK(BM_FallbackLookupAfterTheFirst);

}  // namespace
