/*
 * Turns a line of text into placed glyphs and one box per character, from which caret positions
 * and the nearest boundary to a point are worked out. A line the font can draw by itself is laid
 * out by adding up advances, as is any line when the shaping libraries are unusable. Other lines
 * are cut into runs of one face, level and script, put in display order and shaped one after
 * another along a common pen. Glyphs follow display order while boxes stay in text order. The runs
 * share one static buffer, so lines must not be shaped on two threads at once.
 */
#include "platform/gdi/text_shaping.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdi/shaping_library.h"
#include "platform/gdi/text_decoding.h"

namespace platform {
namespace {

// Scripts written left to right, one glyph per character with no marks of their own:
// Latin (with its extensions), Greek, Cyrillic, and the punctuation, currency and
// letter-like symbols between them. The combining marks among them are left out.
bool simpleCharacter(char32_t c) {
  if (c < 0x300) return true;
  // 0x483 to 0x489 are the Cyrillic combining marks, which have to be placed on their letter.
  if (c >= 0x370 && c < 0x530) return c < 0x483 || c > 0x489;
  if (c >= 0x1E00 && c < 0x2000) return true;
  // Starting at 0x2010 leaves out the zero-width characters and direction marks just before it,
  // and the gap up to 0x2030 leaves out the line separators and direction controls. Those affect
  // joining or order, so a line holding one takes the shaping path.
  if (c >= 0x2010 && c < 0x2028) return true;
  if (c >= 0x2030 && c < 0x2060) return true;
  if (c >= 0x20A0 && c < 0x20D0) return true;
  return c >= 0x2100 && c < 0x2190;
}

// HarfBuzz positions here are in 64ths of a pixel; adding 32 rounds to the nearest: 95 gives 1 and
// 96 gives 2.
int pixels(hb_position_t value) { return static_cast<int>((value + 32) >> 6); }

// Appends to out->characters, so the caller must empty it first or the boxes would no longer match
// the text by index. A character no face has is placed with the font's own glyph.
void simpleLayout(const RealizedFont& font, std::u32string_view text, ShapedLine* out) {
  int pen = 0;
  for (char32_t c : text) {
    const RealizedFont* face = font.fallbackFor(c);
    if (face == nullptr) face = &font;
    int advance = face == &font ? font.glyph(c).advance : face->glyph(c).advance;
    out->glyphs.push_back(PlacedGlyph{face, face->glyphIndex(c), pen, 0});
    out->characters.push_back(CharacterBox{pen, pen + advance, false});
    pen += advance;
  }
  out->width = pen;
}

bool isMark(const ShapingLibrary& hb, char32_t c) {
  hb_unicode_general_category_t category = hb.unicodeCategory(hb.unicodeFunctions(), c);
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Format and control characters (direction marks, joiners) draw nothing: any face will do.
bool isInvisible(const ShapingLibrary& hb, char32_t c) {
  hb_unicode_general_category_t category = hb.unicodeCategory(hb.unicodeFunctions(), c);
  return category == HB_UNICODE_GENERAL_CATEGORY_FORMAT || category == HB_UNICODE_GENERAL_CATEGORY_CONTROL;
}

// The face of each character: its own, or the fallback; a mark goes with its letter, in
// the letter's face when that has the mark, else both in a face that has the two.
std::vector<const RealizedFont*> facesOf(const ShapingLibrary& hb, const RealizedFont& font,
                                         std::u32string_view text) {
  std::vector<char32_t> missing;
  for (char32_t c : text) {
    if (!font.covers(c) && !isInvisible(hb, c)) missing.push_back(c);
  }
  // All missing characters are handed over in one call, before fallbackFor is asked about any of
  // them below.
  if (!missing.empty()) font.findFallbacks(missing.data(), missing.size());
  std::size_t n = text.size();
  std::vector<const RealizedFont*> faces(n, nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    if (isInvisible(hb, c)) continue;  // set below
    // After an invisible character the face before is still null, so a mark there is treated like
    // an ordinary character.
    if (i > 0 && faces[i - 1] != nullptr && isMark(hb, c)) {
      if (faces[i - 1]->covers(c)) {
        faces[i] = faces[i - 1];
        continue;
      }
      const RealizedFont* face = font.fallbackFor(c);
      // Steps back over earlier marks to the letter: for a letter with two marks, the second mark
      // at i = 2 ends with base 0.
      std::size_t base = i - 1;
      while (base > 0 && isMark(hb, text[base])) --base;
      bool holdsCluster = face != nullptr;
      // The cluster moves to the new face only if that face has all of it. A mark is positioned
      // against its letter within one run, and a run has a single face. Otherwise the mark alone
      // goes to its fallback below.
      for (std::size_t j = base; holdsCluster && j < i; ++j) holdsCluster = face->covers(text[j]);
      if (holdsCluster) {
        // Overwrites the faces already given to the letter and its earlier marks.
        for (std::size_t j = base; j <= i; ++j) faces[j] = face;
        continue;
      }
    }
    const RealizedFont* face = font.fallbackFor(c);
    faces[i] = face != nullptr ? face : &font;  // nobody has it: the font's box
  }
  // Invisible characters join the run before them (or after them at the start).
  const RealizedFont* previous = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    if (faces[i] == nullptr) {
      faces[i] = previous;
    } else {
      previous = faces[i];
    }
  }
  // Starting from the font gives a line of nothing but invisible characters a face too; after this
  // sweep no entry is null.
  const RealizedFont* next = &font;
  for (std::size_t i = n; i-- > 0;) {
    if (faces[i] == nullptr) {
      faces[i] = next;
    } else {
      next = faces[i];
    }
  }
  return faces;
}

// The script of each character, common and inherited characters (digits, blanks, marks)
// taking the script around them, so that runs break only where the writing changes.
std::vector<hb_script_t> scriptsOf(const ShapingLibrary& hb, std::u32string_view text) {
  std::size_t n = text.size();
  std::vector<hb_script_t> scripts(n, HB_SCRIPT_COMMON);
  hb_unicode_funcs_t* functions = hb.unicodeFunctions();
  // HB_SCRIPT_INVALID marks neutral characters at the start, which have no script before them to
  // take. The loops below give them the first real script, so digits and a blank before a Hebrew
  // word count as Hebrew. A line with no real script becomes HB_SCRIPT_COMMON throughout.
  hb_script_t last = HB_SCRIPT_INVALID;
  for (std::size_t i = 0; i < n; ++i) {
    hb_script_t script = hb.unicodeScript(functions, text[i]);
    bool neutral = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
    if (!neutral) last = script;
    scripts[i] = neutral ? last : script;
  }
  hb_script_t first = HB_SCRIPT_COMMON;
  for (std::size_t i = 0; i < n; ++i) {
    if (scripts[i] != HB_SCRIPT_INVALID) {
      first = scripts[i];
      break;
    }
  }
  for (std::size_t i = 0; i < n && scripts[i] == HB_SCRIPT_INVALID; ++i) scripts[i] = first;
  return scripts;
}

// Gives each character its bidirectional level: even runs left to right, odd right to left. Latin
// letters, a blank and a Hebrew word give 0 for the letters and blank and 1 for the word; a Hebrew
// word, a blank and digits give 1, 1 and 2.
std::vector<FriBidiLevel> levelsOf(const ShapingLibrary& fb, std::u32string_view text) {
  std::size_t n = text.size();
  std::vector<FriBidiLevel> levels(n, 0);
  std::vector<FriBidiCharType> types(n);
  std::vector<FriBidiBracketType> brackets(n);
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  auto length = static_cast<FriBidiStrIndex>(n);
  fb.bidiTypes(chars, length, types.data());
  fb.bracketTypes(chars, length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;  // the first strong character decides
  // FriBidi returns 0 on failure; the line is then treated as left to right throughout.
  if (fb.embeddingLevels(types.data(), brackets.data(), length, &direction, levels.data()) == 0) {
    std::fill(levels.begin(), levels.end(), 0);
  }
  return levels;
}

// Characters from start up to but not including end, in text order, that can be shaped in one
// call.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;
  const RealizedFont* face = nullptr;
  FriBidiLevel level = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
};

// Runs from left to right: the highest levels reversed first, down to the lowest odd one.
void orderForDisplay(std::vector<Run>& runs) {
  if (runs.empty()) return;
  FriBidiLevel highest = 0;
  // Above any level in use, so without an odd level the loop below does not run and the order
  // stays.
  FriBidiLevel lowestOdd = 127;
  for (const Run& run : runs) {
    highest = std::max(highest, run.level);
    if ((run.level & 1) != 0) lowestOdd = std::min(lowestOdd, run.level);
  }
  // Only whole runs change places; the shaper turns the characters inside a right-to-left run.
  // Runs A, B, C at levels 1, 2, 1 stay put at level 2, where B is alone, and become C, B, A at
  // level 1.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

// One buffer is created on first use and reused by every run. Clearing it drops the previous run's
// glyphs, so results must be read out before the next call.
hb_buffer_t* sharedBuffer(const ShapingLibrary& hb) {
  static hb_buffer_t* buffer = hb.bufferCreate();
  hb.bufferClear(buffer);
  return buffer;
}

// Shapes one run at pen x and gives each of its characters its box.
int shapeRun(const ShapingLibrary& hb, const Run& run, std::u32string_view text, int pen, ShapedLine* out) {
  auto* font = static_cast<hb_font_t*>(run.face->harfbuzzFont());
  bool rtl = (run.level & 1) != 0;
  // An empty box at the pen comes first, so a character that ends up in no cluster, or a run
  // without a HarfBuzz font, still has a position.
  for (std::size_t i = run.start; i < run.end; ++i) out->characters[i] = CharacterBox{pen, pen, rtl};
  if (font == nullptr) return pen;
  hb_buffer_t* buffer = sharedBuffer(hb);
  // The whole line is the context, so letters join across a change of face.
  hb.bufferAddUtf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()),
                    static_cast<unsigned>(run.start), static_cast<int>(run.end - run.start));
  // Direction and script are set before the guess, which fills in only what is unset, such as the
  // language. The direction has to come from the level, or the run could disagree with the order
  // chosen for it.
  hb.bufferSetDirection(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb.bufferSetScript(buffer, run.script);
  hb.bufferGuessProperties(buffer);
  hb.shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* infos = hb.bufferGlyphInfos(buffer, &count);
  hb_glyph_position_t* positions = hb.bufferGlyphPositions(buffer, &count);
  // The extent of each cluster (clusters are character indices into the line).
  std::vector<std::pair<unsigned, std::pair<int, int>>> clusters;
  // HarfBuzz returns glyphs left to right even for right-to-left text, so the pen moves the same
  // way for both.
  for (unsigned g = 0; g < count; ++g) {
    int advance = pixels(positions[g].x_advance);
    out->glyphs.push_back(PlacedGlyph{run.face, infos[g].codepoint, pen + pixels(positions[g].x_offset),
                                      pixels(positions[g].y_offset)});
    unsigned cluster = infos[g].cluster;
    auto found = std::find_if(clusters.begin(), clusters.end(), [cluster](const auto& c) { return c.first == cluster; });
    // Ordered with min and max so that a negative advance still gives left <= right.
    int left = std::min(pen, pen + advance);
    int right = std::max(pen, pen + advance);
    if (found == clusters.end()) {
      clusters.push_back({cluster, {left, right}});
    } else {
      // Glyphs of one cluster, such as a letter and its mark, widen a common extent.
      found->second.first = std::min(found->second.first, left);
      found->second.second = std::max(found->second.second, right);
    }
    pen += advance;
  }
  // Right-to-left glyphs arrive with falling cluster numbers. In text order, each cluster ends
  // where the next begins: in a run from 4 to 8 with clusters 4 and 6, characters 4 and 5 belong
  // to the first, 6 and 7 to the second.
  std::sort(clusters.begin(), clusters.end());
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    std::size_t from = std::max<std::size_t>(clusters[k].first, run.start);
    std::size_t to = k + 1 < clusters.size() ? clusters[k + 1].first : run.end;
    if (to <= from) continue;
    auto [left, right] = clusters[k].second;
    int share = static_cast<int>(to - from);
    for (std::size_t i = from; i < to; ++i) {
      int nth = static_cast<int>(i - from);
      // Characters of a ligature share its width. Multiplying before dividing makes neighbours
      // meet exactly: 10 pixels over three characters give 0-3, 3-6 and 6-10.
      int a = left + (right - left) * nth / share;
      int b = left + (right - left) * (nth + 1) / share;
      // Right to left, the first character takes the right end: the same 10 pixels give 7-10, 4-7
      // and 0-4.
      if (rtl) {
        a = right - (right - left) * (nth + 1) / share;
        b = right - (right - left) * nth / share;
      }
      out->characters[i] = CharacterBox{a, b, rtl};
    }
  }
  return pen;
}

}  // namespace

// The caret stands at the edge where reading of the character begins: left, or right when it runs
// right to left. An index at or past the end gives the far edge of the last character in text
// order, which need not be the line's right end. Negative indexes count as 0, and an empty line
// gives 0.
int ShapedLine::caretX(int index) const {
  int n = static_cast<int>(characters.size());
  if (n == 0) return 0;
  if (index < n) {
    const CharacterBox& box = characters[static_cast<std::size_t>(std::max(index, 0))];
    return box.rightToLeft ? box.right : box.left;
  }
  const CharacterBox& last = characters.back();
  return last.rightToLeft ? last.left : last.right;
}

// Every boundary is tried, because in mixed text caret positions do not rise with the index. A tie
// keeps the lower index: with boxes 0-10 and 10-20, x = 5 gives 0 and x = 6 gives 1.
int ShapedLine::boundaryAt(int x) const {
  int n = static_cast<int>(characters.size());
  int best = 0;
  int distance = -1;
  for (int i = 0; i <= n; ++i) {
    int d = std::abs(caretX(i) - x);
    if (distance < 0 || d < distance) {
      best = i;
      distance = d;
    }
  }
  return best;
}

bool drawnAsIs(const RealizedFont& font, std::u32string_view text) {
  for (char32_t c : text) {
    if (!simpleCharacter(c) || !font.covers(c)) return false;
  }
  return true;
}

// The same test straight on the bytes, without building a UTF-32 copy. ASCII skips the decoder and
// needs only the font's coverage; empty text passes.
bool drawnAsIs(const RealizedFont& font, const char* utf8, int count) {
  for (int i = 0; i < count;) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      if (!font.covers(byte)) return false;
      ++i;
      continue;
    }
    char32_t c = nextCharacter(utf8, count, &i);
    if (!simpleCharacter(c) || !font.covers(c)) return false;
  }
  return true;
}

// Measures and tests the line in one pass. -1 means that it has to go through shapeLine; 0 is a
// real width, that of empty text, so callers must test the sign.
int simpleLineWidth(const RealizedFont& font, const char* utf8, int count) {
  int width = 0;
  for (int i = 0; i < count;) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    char32_t c = byte;
    if (byte < 0x80) {
      ++i;
    } else {
      c = nextCharacter(utf8, count, &i);
      if (!simpleCharacter(c)) return -1;
    }
    const Glyph& glyph = font.glyph(c);
    if (!font.covers(c)) return -1;
    width += glyph.advance;
  }
  return width;
}

void shapeLine(const RealizedFont& font, std::u32string_view text, ShapedLine* out) {
  out->glyphs.clear();
  // shapeRun writes boxes by text index and needs them all present, whereas simpleLayout appends,
  // so both simple paths below clear them again.
  out->characters.assign(text.size(), CharacterBox{});
  out->width = 0;
  if (drawnAsIs(font, text)) {
    out->characters.clear();
    simpleLayout(font, text, out);
    return;
  }
  // Reached only after the simple test fails, which keeps plain lines from loading the libraries.
  const ShapingLibrary& hb = shapingLibrary();
  if (!hb.usable) {
    out->characters.clear();
    simpleLayout(font, text, out);
    return;
  }
  std::vector<const RealizedFont*> faces = facesOf(hb, font, text);
  std::vector<hb_script_t> scripts = scriptsOf(hb, text);
  std::vector<FriBidiLevel> levels = levelsOf(hb, text);
  std::vector<Run> runs;
  // A run grows while face, level and script all stay the same. Two Latin letters, a blank and two
  // Hebrew letters in one face give runs 0-3 and 3-5, as the blank takes the script and level of
  // the Latin.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!runs.empty() && runs.back().face == faces[i] && runs.back().level == levels[i] &&
        runs.back().script == scripts[i]) {
      runs.back().end = i + 1;
    } else {
      runs.push_back(Run{i, i + 1, faces[i], levels[i], scripts[i]});
    }
  }
  // Ordering must come before shaping, since each run starts at the pen where the one to its left
  // ended.
  orderForDisplay(runs);
  int pen = 0;
  for (const Run& run : runs) pen = shapeRun(hb, run, text, pen, out);
  out->width = pen;
}

void shapeLine(const RealizedFont& font, const char* utf8, int count, ShapedLine* out) {
  std::u32string text;
  // Each character takes at least one byte, so count is enough room; it must not be negative.
  text.reserve(static_cast<std::size_t>(count));
  // Decoded first so that clusters, boxes and caret indexes count characters, not bytes.
  for (int i = 0; i < count;) text.push_back(nextCharacter(utf8, count, &i));
  shapeLine(font, text, out);
}

}  // namespace platform
