// fontconfig chooses the file (asked only when the match cache has no valid answer),
// FreeType renders it. Realized fonts live in one process-wide list that is never
// trimmed: the program asks for very few distinct fonts (the icon's 11-pixel face, the
// system font), so the list stays tiny.
//
// Sizes follow the classic font mapper: a positive height is the character cell, so the
// em is height * unitsPerEm / (winAscent + winDescent), rounded to whole pixels, and the
// cell keeps exactly the requested height. A negative height is the em itself.
#include "platform/gdi/font_cache.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font_config_stamp.h"
#include "platform/gdi/font_match.h"
#include "platform/gdi/font_match_cache.h"
#include "platform/gdi/fontconfig_library.h"
#include "platform/gdi/freetype_library.h"
#include "platform/gdi/shaping_library.h"
#include "platform/kernel/startup_pages.h"

namespace platform {
namespace {

constexpr int kDefaultHeight = 12;
constexpr int kMaxPixelsPerEm = 512;  // beyond this a request is clamped, not obeyed

struct StoredGlyph {
  Glyph glyph;
  std::vector<std::uint8_t> ink;
  std::vector<std::uint32_t> rows;
  bool present = false;  // the face's own glyph, not its missing-glyph box
};


// FreeType's state, made once with the first font; null when FreeType cannot be used.
class FreeTypeInstance {
 public:
  FreeTypeInstance() {
    if (!freetypeLibrary().usable || freetypeLibrary().initFreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeTypeInstance() {
    if (library_ != nullptr) freetypeLibrary().doneFreeType(library_);
  }
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};


bool sameRequest(const FontRequest& a, const FontRequest& b) {
  return a.height == b.height && a.weight == b.weight && a.italic == b.italic &&
         strcasecmp(a.face, b.face) == 0;
}

// The match cache of this user, read at the first font realized.
FontMatchCache& userMatchCache() {
  static FontMatchCache cache(FontMatchCache::defaultFile(), fontConfigPlaces());
  return cache;
}

FontMatchKey keyOf(const FontRequest& request) {
  FontMatchKey key;
  key.family = request.face[0] != '\0' ? request.face : "sans-serif";
  key.weight = request.weight <= 0 ? 400 : std::clamp(request.weight, 1, 1000);
  key.italic = request.italic;
  return key;
}

bool matchFile(const FontRequest& request, FontMatch* out) {
  return matchFont(keyOf(request), &userMatchCache(), out);
}

// The match cache's key for the face that draws `c` when the face of `key` lacks it.
FontMatchKey fallbackKey(FontMatchKey key, char32_t c) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "fallback U+%04X for ", static_cast<unsigned>(c));
  key.family.insert(0, prefix);
  return key;
}

const RealizedFont* openFallback(FT_Library library, const FontMatch& match, int ppem);
FT_Library freetype();

int roundedRatio(long numerator, long denominator) {
  return static_cast<int>(std::lround(static_cast<double>(numerator) / static_cast<double>(denominator)));
}

}  // namespace

struct RealizedFont::Impl {
  FontRequest request;
  FT_Face face = nullptr;
  int ascent = 0;
  int descent = 0;
  int ppem = 0;
  std::string family;
  std::string file;
  // The characters the program draws, looked up by byte: 1 + the glyph's place in
  // latin1Glyphs once rendered, 0 before. Only what was drawn takes room (a face draws a
  // few dozen of them; a table of 256 glyphs would be 16 KB a face, touched from the start).
  std::array<std::uint16_t, 256> latin1Slot{};
  std::deque<StoredGlyph> latin1Glyphs;  // stays put as it grows: glyphs are handed out by reference
  StoredGlyph& latin1(char32_t codePoint) {
    std::uint16_t& slot = latin1Slot[codePoint];
    if (slot == 0) {
      latin1Glyphs.emplace_back();
      slot = static_cast<std::uint16_t>(latin1Glyphs.size());
      render(codePoint, &latin1Glyphs.back());
    }
    return latin1Glyphs[slot - 1];
  }
  std::unordered_map<char32_t, StoredGlyph> others;
  std::unordered_map<unsigned, StoredGlyph> byIndex;
  mutable std::array<const RealizedFont*, kMaxScale + 1> scaled{};
  // A fallback face is opened from its match at an em size rather than from a request.
  bool fallback = false;
  FontMatch source;
  std::unordered_map<char32_t, const RealizedFont*> fallbacks;  // null: no face has it
  std::vector<const RealizedFont*> fallbackFaces;                // in the order found
  hb_font_t* harfbuzz = nullptr;
  decltype(&hb_font_destroy) destroyHarfbuzz = nullptr;

  ~Impl() {
    if (harfbuzz != nullptr) destroyHarfbuzz(harfbuzz);
    if (face != nullptr) freetypeLibrary().doneFace(face);
  }

  void render(char32_t codePoint, StoredGlyph* out) const {
    renderIndex(freetypeLibrary().charIndex(face, codePoint), out);
  }

  void renderIndex(unsigned index, StoredGlyph* out) const {
    out->glyph = Glyph{};
    out->ink.clear();
    out->rows.clear();
    out->present = index != 0;
    if (freetypeLibrary().loadGlyph(face, index, FT_LOAD_TARGET_MONO) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    out->glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (freetypeLibrary().renderGlyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
    int width = static_cast<int>(bitmap.width);
    int height = static_cast<int>(bitmap.rows);
    out->ink.assign(static_cast<std::size_t>(width) * height, 0);
    const bool wordRows = width <= 32;
    if (wordRows) out->rows.assign(static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (int column = 0; column < width; ++column) {
        bool set = (line[column >> 3] >> (7 - (column & 7))) & 1;
        out->ink[static_cast<std::size_t>(row) * width + column] = set ? 1 : 0;
        if (set && wordRows) out->rows[static_cast<std::size_t>(row)] |= 1u << column;
      }
    }
    out->glyph.left = slot->bitmap_left;
    out->glyph.top = slot->bitmap_top;
    out->glyph.width = width;
    out->glyph.height = height;
    out->glyph.ink = out->ink.empty() ? nullptr : out->ink.data();
    out->glyph.rows = out->ink.empty() || out->rows.empty() ? nullptr : out->rows.data();
  }
};

RealizedFont::RealizedFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RealizedFont::~RealizedFont() = default;
int RealizedFont::ascent() const { return impl_->ascent; }
int RealizedFont::descent() const { return impl_->descent; }
int RealizedFont::pixelsPerEm() const { return impl_->ppem; }
const std::string& RealizedFont::family() const { return impl_->family; }
const std::string& RealizedFont::file() const { return impl_->file; }

const Glyph& RealizedFont::glyphSlow(char32_t codePoint) const {
  if (codePoint < 256) {
    const Glyph& rendered = impl_->latin1(codePoint).glyph;
    latin1Glyphs_[codePoint] = &rendered;
    return rendered;
  }
  auto found = impl_->others.find(codePoint);
  if (found == impl_->others.end()) {
    found = impl_->others.emplace(codePoint, StoredGlyph{}).first;
    impl_->render(codePoint, &found->second);
  }
  return found->second.glyph;
}

bool RealizedFont::coversSlow(char32_t codePoint) const {
  if (codePoint < 256) {
    bool present = impl_->latin1(codePoint).present;
    latin1Coverage_[codePoint] = present ? kCovered : kMissing;
    return present;
  }
  return freetypeLibrary().charIndex(impl_->face, codePoint) != 0;
}

unsigned RealizedFont::glyphIndex(char32_t codePoint) const {
  return freetypeLibrary().charIndex(impl_->face, codePoint);
}

const Glyph& RealizedFont::glyphAt(unsigned index) const {
  auto found = impl_->byIndex.find(index);
  if (found == impl_->byIndex.end()) {
    found = impl_->byIndex.emplace(index, StoredGlyph{}).first;
    impl_->renderIndex(index, &found->second);
  }
  return found->second.glyph;
}

void* RealizedFont::freetypeFace() const { return impl_->face; }

void* RealizedFont::harfbuzzFont() const {
  if (impl_->harfbuzz == nullptr) {
    const ShapingLibrary& hb = shapingLibrary();
    if (!hb.usable) return nullptr;
    impl_->harfbuzz = hb.ftFontCreate(impl_->face);
    // Advances as the glyphs are drawn: hinted for one bit per pixel.
    if (impl_->harfbuzz != nullptr) hb.ftFontSetLoadFlags(impl_->harfbuzz, FT_LOAD_TARGET_MONO);
    impl_->destroyHarfbuzz = hb.fontDestroy;
  }
  return impl_->harfbuzz;
}

const RealizedFont* RealizedFont::fallbackFor(char32_t codePoint) const {
  if (covers(codePoint)) return this;
  auto known = impl_->fallbacks.find(codePoint);
  if (known == impl_->fallbacks.end()) {
    findFallbacks(&codePoint, 1);
    known = impl_->fallbacks.find(codePoint);
  }
  return known->second;
}

void RealizedFont::findFallbacks(const char32_t* codePoints, std::size_t count) const {
  Impl& impl = *impl_;
  auto fromOpenFaces = [&impl](char32_t c) {
    for (const RealizedFont* face : impl.fallbackFaces) {
      if (face->covers(c)) return face;
    }
    return static_cast<const RealizedFont*>(nullptr);
  };
  auto remember = [&impl](char32_t c, const RealizedFont* face) {
    impl.fallbacks[c] = face;
    if (face != nullptr &&
        std::find(impl.fallbackFaces.begin(), impl.fallbackFaces.end(), face) == impl.fallbackFaces.end()) {
      impl.fallbackFaces.push_back(face);
    }
  };
  FontMatchKey key = keyOf(impl.request);
  if (impl.fallback) key.family = impl.source.family;
  std::vector<char32_t> ask;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = codePoints[i];
    if (covers(c) || impl.fallbacks.count(c) != 0 ||
        std::find(ask.begin(), ask.end(), c) != ask.end()) {
      continue;
    }
    if (const RealizedFont* face = fromOpenFaces(c)) {
      remember(c, face);
      continue;
    }
    // A face found at an earlier start for this character.
    if (std::optional<FontMatch> hit = userMatchCache().find(fallbackKey(key, c))) {
      const RealizedFont* face = openFallback(freetype(), *hit, impl.ppem);
      if (face != nullptr && face->covers(c)) {
        remember(c, face);
        continue;
      }
    }
    ask.push_back(c);
  }
  if (ask.empty()) return;
  std::vector<std::optional<FontMatch>> answers = fallbacksWithFontconfig(fontconfigLibrary(), key, ask);
  for (std::size_t i = 0; i < ask.size(); ++i) {
    char32_t c = ask[i];
    if (impl.fallbacks.count(c) != 0) continue;
    const RealizedFont* face = fromOpenFaces(c);
    if (face == nullptr && answers[i]) {
      face = openFallback(freetype(), *answers[i], impl.ppem);
      if (face != nullptr && !face->covers(c)) face = nullptr;
      // Remembered for the next start under the first character it was asked for.
      if (face != nullptr) userMatchCache().store(fallbackKey(key, c), *answers[i]);
    }
    remember(c, face);
  }
}

const RealizedFont& RealizedFont::atScale(int scale) const {
  if (scale <= 1) return *this;
  scale = std::min(scale, kMaxScale);
  const RealizedFont*& found = impl_->scaled[scale];
  if (found == nullptr) {
    if (impl_->fallback) {
      found = openFallback(freetype(), impl_->source, impl_->ppem * scale);
    } else {
      FontRequest request = impl_->request;
      request.height = (request.height == 0 ? kDefaultHeight : request.height) * scale;
      found = realizeFont(request);
    }
    if (found == nullptr) found = this;
  }
  return *found;
}

namespace {

std::unique_ptr<RealizedFont> openFont(FT_Library library, const FontRequest& request) {
  FontMatch matched;
  if (library == nullptr || !matchFile(request, &matched)) return nullptr;
  auto impl = std::make_unique<RealizedFont::Impl>();
  impl->request = request;
  impl->family = matched.family;
  impl->file = matched.file;
  if (freetypeLibrary().newFace(library, matched.file.c_str(), matched.index, &impl->face) != 0) {
    impl->face = nullptr;
    return nullptr;
  }
  FT_Face face = impl->face;
  long unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  long winAscent = face->ascender;
  long winDescent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(freetypeLibrary().sfntTable(face, FT_SFNT_OS2));
      os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  if (winAscent + winDescent <= 0) {
    winAscent = unitsPerEm * 4 / 5;
    winDescent = unitsPerEm / 5;
  }
  int height = request.height == 0 ? kDefaultHeight : request.height;
  int cell = std::min(std::abs(height), kMaxPixelsPerEm);
  int ppem = height > 0 ? roundedRatio(cell * unitsPerEm, winAscent + winDescent) : cell;
  ppem = std::clamp(ppem, 1, kMaxPixelsPerEm);
  if (freetypeLibrary().setPixelSizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;
  impl->ppem = ppem;
  impl->ascent = roundedRatio(winAscent * ppem, unitsPerEm);
  if (height > 0) {
    impl->ascent = std::min(impl->ascent, cell);
    impl->descent = cell - impl->ascent;  // the cell is exactly what was asked for
  } else {
    impl->descent = roundedRatio(winDescent * ppem, unitsPerEm);
  }
  return std::make_unique<RealizedFont>(std::move(impl));
}

struct CachedFont {
  FontRequest request;
  std::unique_ptr<RealizedFont> font;  // null when the request could not be realized
};

struct CachedFallback {
  std::string file;
  int index = 0;
  int ppem = 0;
  std::unique_ptr<RealizedFont> font;  // null when the file could not be opened
};

// The library is declared first so that it outlives the faces opened with it.
struct FontCache {
  FreeTypeInstance library;
  std::vector<CachedFont> fonts;
  std::vector<CachedFallback> fallbacks;
};

// The cache itself, for the font work's thread, which fills it before anyone else may look.
// (Inlined, as the helpers below on the path each tick takes, so that the code the idle
// program runs stays in the functions the idle layout names.)
[[gnu::always_inline]] inline FontCache& cacheStore() {
  static FontCache cache;
  return cache;
}

// The font work started ahead (startFontWork): its thread, joined by the first use of the
// cache from the program's thread. Only that thread reads or writes this and the flag.
struct FontWork {
  std::vector<FontRequest> requests;
  void (*beforeWork)() = nullptr;
  pthread_t thread{};
  void* stack = MAP_FAILED;
};
bool fontWorkStarted = false;  // and not yet joined
constexpr std::size_t kFontWorkStackBytes = 1 << 20;

FontWork& fontWork() {
  static FontWork work;
  return work;
}

void joinFontWork() {
  FontWork& work = fontWork();
  fontWorkStarted = false;
  pthread_join(work.thread, nullptr);
  munmap(work.stack, kFontWorkStackBytes);
  work.stack = MAP_FAILED;
}

FontCache& fontCache() {
  if (fontWorkStarted) joinFontWork();
  return cacheStore();
}

FT_Library freetype() { return fontCache().library.get(); }

std::unique_ptr<RealizedFont> openFallbackFace(FT_Library library, const FontMatch& match, int ppem) {
  if (library == nullptr) return nullptr;
  auto impl = std::make_unique<RealizedFont::Impl>();
  impl->fallback = true;
  impl->source = match;
  impl->family = match.family;
  impl->file = match.file;
  if (freetypeLibrary().newFace(library, match.file.c_str(), match.index, &impl->face) != 0) {
    impl->face = nullptr;
    return nullptr;
  }
  FT_Face face = impl->face;
  if (!FT_IS_SCALABLE(face)) return nullptr;
  ppem = std::clamp(ppem, 1, kMaxPixelsPerEm);
  if (freetypeLibrary().setPixelSizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;
  impl->ppem = ppem;
  impl->ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
  impl->descent = static_cast<int>((-face->size->metrics.descender + 32) >> 6);
  return std::make_unique<RealizedFont>(std::move(impl));
}

const RealizedFont* openFallback(FT_Library library, const FontMatch& match, int ppem) {
  FontCache& cache = fontCache();
  for (const CachedFallback& cached : cache.fallbacks) {
    if (cached.ppem == ppem && cached.index == match.index && cached.file == match.file) {
      return cached.font.get();
    }
  }
  cache.fallbacks.push_back(CachedFallback{match.file, match.index, ppem, openFallbackFace(library, match, ppem)});
  return cache.fallbacks.back().font.get();
}

}  // namespace


namespace {

void renderFigureGlyphs(FontCache& cache) {
  // The figures' digits, signs and units, and the clock's separator and AM/PM.
  static constexpr char kFigureCharacters[] = "0123456789%-.:AGMPT";
  for (const CachedFont& cached : cache.fonts) {
    if (cached.font == nullptr) continue;
    for (const char* c = kFigureCharacters; *c != '\0'; ++c)
      cached.font->glyph(static_cast<unsigned char>(*c));
  }
}

[[gnu::always_inline]] inline const RealizedFont* realizeIn(FontCache& cache, const FontRequest& request) {
  for (const CachedFont& cached : cache.fonts) {
    if (sameRequest(cached.request, request)) return cached.font.get();
  }
  // A failed request is remembered too, so a missing font is not searched for every second.
  cache.fonts.push_back(CachedFont{request, openFont(cache.library.get(), request)});
  return cache.fonts.back().font.get();
}

void* runFontWork(void*) {
  FontWork& work = fontWork();
  if (work.beforeWork != nullptr) work.beforeWork();
  FontCache& cache = cacheStore();
  for (const FontRequest& request : work.requests) realizeIn(cache, request);
  renderFigureGlyphs(cache);
  return nullptr;
}

}  // namespace

void renderFigureGlyphsAhead() { renderFigureGlyphs(fontCache()); }

const RealizedFont* realizeFont(const FontRequest& request) {
  FontCache& cache = fontCache();
  const std::size_t known = cache.fonts.size();
  const RealizedFont* font = realizeIn(cache, request);
  if (cache.fonts.size() != known) addSettleStep(&renderFigureGlyphsAhead);
  return font;
}

bool startFontWork(std::vector<FontRequest> requests, void (*beforeWork)()) {
  FontWork& work = fontWork();
  if (fontWorkStarted) return false;
  work.requests = std::move(requests);
  work.beforeWork = beforeWork;
  // Its stack is mapped for it and unmapped at the join: a stack the C library kept for
  // the next thread would stay resident for the life of the process.
  work.stack = mmap(nullptr, kFontWorkStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (work.stack == MAP_FAILED) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    munmap(work.stack, kFontWorkStackBytes);
    work.stack = MAP_FAILED;
    return false;
  }
  // Every signal blocked on the thread: the program takes its end signals from a signalfd
  // once it has blocked them on its own thread, and one delivered here meanwhile would end
  // the process with the signal's default action instead.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  fontWorkStarted = pthread_attr_setstack(&attributes, work.stack, kFontWorkStackBytes) == 0 &&
                    pthread_create(&work.thread, &attributes, &runFontWork, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  if (!fontWorkStarted) {
    munmap(work.stack, kFontWorkStackBytes);
    work.stack = MAP_FAILED;
    return false;
  }
  addSettleStep(&renderFigureGlyphsAhead);
  return true;
}

bool fontWorkPending() { return fontWorkStarted; }

void finishFontWork() {
  if (fontWorkStarted) joinFontWork();
}

}  // namespace platform
