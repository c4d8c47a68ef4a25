// fontconfig chooses the file (asked only when the match cache has no valid answer),
// FreeType renders it. Realized fonts live in one process-wide list that is never
// trimmed: the program asks for very few distinct fonts (the icon's 11-pixel face, the
// system font), so the list stays tiny.
//
// Sizes follow the classic font mapper: a positive height is the character cell, so the
// em is height * unitsPerEm / (winAscent + winDescent), rounded to whole pixels, and the
// cell keeps exactly the requested height. A negative height is the em itself.
#include "platform/gdi/font_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font_config_stamp.h"
#include "platform/gdi/font_match.h"
#include "platform/gdi/font_match_cache.h"

namespace platform {
namespace {

constexpr int kDefaultHeight = 12;
constexpr int kMaxPixelsPerEm = 512;  // beyond this a request is clamped, not obeyed

struct StoredGlyph {
  Glyph glyph;
  std::vector<std::uint8_t> ink;
};

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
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

bool matchFile(const FontRequest& request, FontMatch* out) {
  FontMatchKey key;
  key.family = request.face[0] != '\0' ? request.face : "sans-serif";
  key.weight = request.weight <= 0 ? 400 : std::clamp(request.weight, 1, 1000);
  key.italic = request.italic;
  return matchFont(key, &userMatchCache(), out);
}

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
  std::array<StoredGlyph, 256> latin1;  // the characters the program draws, looked up by byte
  std::array<bool, 256> latin1Loaded{};
  std::unordered_map<char32_t, StoredGlyph> others;
  mutable std::array<const RealizedFont*, kMaxScale + 1> scaled{};

  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
  }

  void render(char32_t codePoint, StoredGlyph* out) const {
    out->glyph = Glyph{};
    out->ink.clear();
    if (FT_Load_Char(face, codePoint, FT_LOAD_TARGET_MONO) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    out->glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
    int width = static_cast<int>(bitmap.width);
    int height = static_cast<int>(bitmap.rows);
    out->ink.assign(static_cast<std::size_t>(width) * height, 0);
    for (int row = 0; row < height; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (int column = 0; column < width; ++column) {
        bool set = (line[column >> 3] >> (7 - (column & 7))) & 1;
        out->ink[static_cast<std::size_t>(row) * width + column] = set ? 1 : 0;
      }
    }
    out->glyph.left = slot->bitmap_left;
    out->glyph.top = slot->bitmap_top;
    out->glyph.width = width;
    out->glyph.height = height;
    out->glyph.ink = out->ink.empty() ? nullptr : out->ink.data();
  }
};

RealizedFont::RealizedFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RealizedFont::~RealizedFont() = default;
int RealizedFont::ascent() const { return impl_->ascent; }
int RealizedFont::descent() const { return impl_->descent; }
int RealizedFont::pixelsPerEm() const { return impl_->ppem; }
const std::string& RealizedFont::family() const { return impl_->family; }
const std::string& RealizedFont::file() const { return impl_->file; }

const Glyph& RealizedFont::glyph(char32_t codePoint) const {
  if (codePoint < 256) {
    if (!impl_->latin1Loaded[codePoint]) {
      impl_->render(codePoint, &impl_->latin1[codePoint]);
      impl_->latin1Loaded[codePoint] = true;
    }
    return impl_->latin1[codePoint].glyph;
  }
  auto found = impl_->others.find(codePoint);
  if (found == impl_->others.end()) {
    found = impl_->others.emplace(codePoint, StoredGlyph{}).first;
    impl_->render(codePoint, &found->second);
  }
  return found->second.glyph;
}

const RealizedFont& RealizedFont::atScale(int scale) const {
  if (scale <= 1) return *this;
  scale = std::min(scale, kMaxScale);
  const RealizedFont*& found = impl_->scaled[scale];
  if (found == nullptr) {
    FontRequest request = impl_->request;
    request.height = (request.height == 0 ? kDefaultHeight : request.height) * scale;
    found = realizeFont(request);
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
  if (FT_New_Face(library, matched.file.c_str(), matched.index, &impl->face) != 0) {
    impl->face = nullptr;
    return nullptr;
  }
  FT_Face face = impl->face;
  long unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  long winAscent = face->ascender;
  long winDescent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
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
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;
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

// The library is declared first so that it outlives the faces opened with it.
struct FontCache {
  FreeTypeLibrary library;
  std::vector<CachedFont> fonts;
};

FontCache& fontCache() {
  static FontCache cache;
  return cache;
}

}  // namespace

const RealizedFont* realizeFont(const FontRequest& request) {
  FontCache& cache = fontCache();
  for (const CachedFont& cached : cache.fonts) {
    if (sameRequest(cached.request, request)) return cached.font.get();
  }
  // A failed request is remembered too, so a missing font is not searched for every second.
  cache.fonts.push_back(CachedFont{request, openFont(cache.library.get(), request)});
  return cache.fonts.back().font.get();
}

}  // namespace platform
