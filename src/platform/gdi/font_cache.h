// Fonts as the drawing layer renders them. A request (face name, height, weight, italic)
// is matched to a file once (by the match cache, else fontconfig), opened once with
// FreeType at the pixel size the height asks for, and kept for the life of the process
// together with every glyph it has rendered. Font handles only point into this cache,
// so creating the same font at every tick costs a short lookup and no allocation.
//
// Glyphs are rendered monochrome and hinted (no anti-aliasing): each pixel is either ink
// or not, as the small TrueType text of the original desktop was drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FontRequest {
  int height = 0;     // > 0: cell height (ascent + descent); < 0: em size; 0: the default size
  int weight = 400;   // 0..1000, 0 meaning normal
  bool italic = false;
  char face[32] = {};  // as given, at most 31 bytes; empty means the default sans-serif face
};

struct Glyph {
  int advance = 0;  // pen movement in pixels
  int left = 0;     // ink box relative to the pen position on the baseline
  int top = 0;      // rows above the baseline
  int width = 0;
  int height = 0;
  const std::uint8_t* ink = nullptr;  // width*height bytes, 1 where the glyph sets the pixel
  // The same ink a row to a word (bit c for column c), for a glyph at most 32 wide; null
  // otherwise. Drawing then touches only the pixels the glyph sets.
  const std::uint32_t* rows = nullptr;
};

class RealizedFont {
 public:
  struct Impl;
  explicit RealizedFont(std::unique_ptr<Impl> impl);
  ~RealizedFont();

  int ascent() const;
  int descent() const;
  int cellHeight() const { return ascent() + descent(); }
  int pixelsPerEm() const;
  const std::string& family() const;  // the family fontconfig chose
  const std::string& file() const;
  // The glyph of one code point; the font's missing-glyph box when it has none. A Latin-1
  // glyph once rendered is found by a table look-up.
  const Glyph& glyph(char32_t codePoint) const {
    if (codePoint < 256 && latin1Glyphs_[codePoint] != nullptr) return *latin1Glyphs_[codePoint];
    return glyphSlow(codePoint);
  }
  // Whether the face has a glyph of its own for the code point.
  bool covers(char32_t codePoint) const {
    if (codePoint < 256 && latin1Coverage_[codePoint] != kUnknown) return latin1Coverage_[codePoint] == kCovered;
    return coversSlow(codePoint);
  }
  // A glyph by its index in the face, as text shaping names glyphs.
  const Glyph& glyphAt(unsigned index) const;
  unsigned glyphIndex(char32_t codePoint) const;

  // The face that draws a code point this one lacks: the face fontconfig names for that
  // character, opened at this font's em size; null when no face has it. This font itself
  // when it covers the character. Answers are kept for the process (and fontconfig's
  // across starts in the match cache), so fontconfig is asked once per character at most.
  const RealizedFont* fallbackFor(char32_t codePoint) const;
  // Finds the faces for many characters at once: one fontconfig load for all of those no
  // face already opened holds. fallbackFor then answers them from memory.
  void findFallbacks(const char32_t* codePoints, std::size_t count) const;

  // The FreeType face (FT_Face) and, made on first use, the HarfBuzz font (hb_font_t*)
  // over it; null when the shaping library cannot be loaded.
  void* freetypeFace() const;
  void* harfbuzzFont() const;
  // The same font rendered for a screen with `scale` device pixels per pixel: the face
  // opened again at the height times the scale (itself at scale 1, or when that fails).
  // Layout keeps the advances of this font; only the ink comes from the scaled one.
  const RealizedFont& atScale(int scale) const;

 private:
  bool coversSlow(char32_t codePoint) const;
  const Glyph& glyphSlow(char32_t codePoint) const;

  // What covers() found for the first 256 code points, so that telling whether a Latin
  // line needs shaping costs a table look-up per character.
  static constexpr std::uint8_t kUnknown = 0, kCovered = 1, kMissing = 2;
  mutable std::uint8_t latin1Coverage_[256] = {};
  // The rendered Latin-1 glyphs (they stay where they are for the font's life).
  mutable const Glyph* latin1Glyphs_[256] = {};
  std::unique_ptr<Impl> impl_;
};

constexpr int kMaxScale = 8;

// The cached font for a request, realized on first use; null when no font can be loaded.
const RealizedFont* realizeFont(const FontRequest& request);

// Renders, in every font realized so far, the characters the program's figures and
// clock are written with, so that a figure or time drawn later finds its glyphs cached
// and does not go back to FreeType and the font file for them (run before start-up's
// pages are given back).
void renderFigureGlyphsAhead();

// Starts the font work a first picture needs on a thread of its own, so that it runs while
// the program opens the display and waits for the X server: FreeType opened, each of
// `requests` realized (matched, by the match cache or fontconfig, and opened) and the
// figures' glyphs rendered in them. The first use of the cache afterwards (realizeFont,
// text drawn) waits for the thread to end if it has not yet; until then the thread alone
// touches the cache. `beforeWork`, when given, runs first on the thread (a test holds the
// work back with it). False when no thread could be made (nothing is then done ahead:
// fonts are realized on first use), or work is still pending.
bool startFontWork(std::vector<FontRequest> requests, void (*beforeWork)() = nullptr);

// Whether work started ahead has not yet been waited for.
bool fontWorkPending();

// Waits for work started ahead to end, if it has not yet been waited for. The process
// must not end with the thread running: its end destroys the cache the thread fills.
void finishFontWork();

// Font work started ahead for a scope (the program's main), finished at its end however
// the scope is left.
class FontWorkScope {
 public:
  explicit FontWorkScope(std::vector<FontRequest> requests) { startFontWork(std::move(requests)); }
  ~FontWorkScope() { finishFontWork(); }
  FontWorkScope(const FontWorkScope&) = delete;
  FontWorkScope& operator=(const FontWorkScope&) = delete;
};

}  // namespace platform
