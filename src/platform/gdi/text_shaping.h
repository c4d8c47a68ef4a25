// One line of text laid out for drawing: characters put in display order by the Unicode
// bidirectional algorithm (FriBidi), each run of one face, direction and script shaped
// into glyphs (HarfBuzz: Arabic joining, marks placed over their letters, ligatures), and
// each character the font lacks taken from the face fontconfig names for it.
//
// Text that needs none of this (every character the font's own, none right-to-left,
// joining or combining: the program's Latin texts and figures) keeps the simple layout of
// one glyph per character, advance after advance, and never loads the shaping libraries;
// drawnAsIs() tells which is which, and callers keep their fast loops for it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/font_cache.h"

namespace platform {

struct PlacedGlyph {
  const RealizedFont* font = nullptr;  // the line's font or a fallback face
  unsigned index = 0;                  // the glyph's index in that face
  int x = 0;                           // pen position from the line's left end
  int rise = 0;                        // pixels above the baseline (a mark over its letter)
};

// Where a character is on the line: its left and right edges (a character that is part of
// a ligature gets its share of it) and its direction.
struct CharacterBox {
  int left = 0;
  int right = 0;
  bool rightToLeft = false;
};

struct ShapedLine {
  std::vector<PlacedGlyph> glyphs;       // left to right, as drawn
  std::vector<CharacterBox> characters;  // one per character, in the text's order
  int width = 0;

  // Where a caret before character `index` (0..size) stands: the leading edge of that
  // character, or after the last one its trailing edge.
  int caretX(int index) const;
  // The character boundary nearest to x (0..size).
  int boundaryAt(int x) const;
};

// Whether the characters are drawn by the simple layout (see above).
bool drawnAsIs(const RealizedFont& font, std::u32string_view text);
bool drawnAsIs(const RealizedFont& font, const char* utf8, int count);
// The width of the line in the simple layout, measured in the same pass that tells
// whether it applies; -1 when the line needs shaping.
int simpleLineWidth(const RealizedFont& font, const char* utf8, int count);

// Lays out the line (either way; the simple layout gives exactly the advances of
// RealizedFont::glyph). Characters are decoded as nextCharacter() reads them.
void shapeLine(const RealizedFont& font, std::u32string_view text, ShapedLine* out);
void shapeLine(const RealizedFont& font, const char* utf8, int count, ShapedLine* out);

}  // namespace platform
