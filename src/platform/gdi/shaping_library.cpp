/*
 * Opens HarfBuzz and FriBidi at run time and collects their functions as pointers in one object
 * that lasts for the rest of the process. The first call of shapingLibrary() makes the attempt,
 * and later calls return the same result, good or bad. The object is usable just when both
 * libraries opened and every listed symbol was found. Callers must test that before using a
 * pointer, since a failed attempt can leave some of them null.
 */
#include "platform/gdi/shaping_library.h"

#include <atomic>
#include <cstdio>

#include "platform/kernel/shared_library.h"

namespace platform {
namespace {

// Tells that loading was tried, not that it worked.
std::atomic<bool> opened{false};

}  // namespace

// The two library objects end with the constructor, but the pointers outlive them because the
// libraries stay loaded once opened.
ShapingLibrary::ShapingLibrary(const char* harfbuzzSoname, const char* fribidiSoname) {
  SharedLibrary hb(harfbuzzSoname);
  SharedLibrary fb(fribidiSoname);
  // The chain stops at the first symbol not found, so the pointers after it stay null.
  bool harfbuzz = hb.loaded() && hb.resolve("hb_buffer_create", bufferCreate) &&
                  hb.resolve("hb_buffer_destroy", bufferDestroy) &&
                  hb.resolve("hb_buffer_clear_contents", bufferClear) &&
                  hb.resolve("hb_buffer_add_utf32", bufferAddUtf32) &&
                  hb.resolve("hb_buffer_set_direction", bufferSetDirection) &&
                  hb.resolve("hb_buffer_set_script", bufferSetScript) &&
                  hb.resolve("hb_buffer_set_cluster_level", bufferSetClusterLevel) &&
                  hb.resolve("hb_buffer_guess_segment_properties", bufferGuessProperties) &&
                  hb.resolve("hb_buffer_get_glyph_infos", bufferGlyphInfos) &&
                  hb.resolve("hb_buffer_get_glyph_positions", bufferGlyphPositions) &&
                  hb.resolve("hb_shape", shape) &&
                  hb.resolve("hb_ft_font_create_referenced", ftFontCreate) &&
                  hb.resolve("hb_ft_font_set_load_flags", ftFontSetLoadFlags) &&
                  hb.resolve("hb_font_destroy", fontDestroy) &&
                  hb.resolve("hb_unicode_funcs_get_default", unicodeFunctions) &&
                  hb.resolve("hb_unicode_script", unicodeScript) &&
                  hb.resolve("hb_unicode_general_category", unicodeCategory);
  bool fribidi = fb.loaded() && fb.resolve("fribidi_get_bidi_type", bidiType) &&
                 fb.resolve("fribidi_get_bidi_types", bidiTypes) &&
                 fb.resolve("fribidi_get_bracket_types", bracketTypes) &&
                 fb.resolve("fribidi_get_par_embedding_levels_ex", embeddingLevels);
  usable = harfbuzz && fribidi;
  // When both libraries fail, HarfBuzz's reason is the one kept.
  if (!harfbuzz) {
    error = hb.error();
  } else if (!fribidi) {
    error = fb.error();
  }
}

const ShapingLibrary& shapingLibrary() {
  // A function-local static is initialized once even if threads race here, so the message below is
  // printed at most once.
  static const ShapingLibrary library = [] {
    opened = true;
    ShapingLibrary loaded("libharfbuzz.so.0", "libfribidi.so.0");
    if (!loaded.usable) {
      std::fprintf(stderr,
                   "horlogix: text beyond Latin is drawn unshaped, left to right (%s); install "
                   "libharfbuzz0b and libfribidi0\n",
                   loaded.error.c_str());
    }
    return loaded;
  }();
  return library;
}

bool shapingLibraryOpened() { return opened; }

}  // namespace platform
