// HarfBuzz and FriBidi, opened the first time a line of text needs more than one glyph
// per character left to right in its own face: Latin text never maps them, so an idle
// clock that draws only figures and Latin captions carries neither library. Once opened
// they stay loaded (see kernel/shared_library.h).
#pragma once

#include <fribidi/fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <string>

namespace platform {

struct ShapingLibrary {
  ShapingLibrary(const char* harfbuzzSoname, const char* fribidiSoname);

  bool usable = false;
  std::string error;  // why it is not usable

  decltype(&hb_buffer_create) bufferCreate = nullptr;
  decltype(&hb_buffer_destroy) bufferDestroy = nullptr;
  decltype(&hb_buffer_clear_contents) bufferClear = nullptr;
  decltype(&hb_buffer_add_utf32) bufferAddUtf32 = nullptr;
  decltype(&hb_buffer_set_direction) bufferSetDirection = nullptr;
  decltype(&hb_buffer_set_script) bufferSetScript = nullptr;
  decltype(&hb_buffer_set_cluster_level) bufferSetClusterLevel = nullptr;
  decltype(&hb_buffer_guess_segment_properties) bufferGuessProperties = nullptr;
  decltype(&hb_buffer_get_glyph_infos) bufferGlyphInfos = nullptr;
  decltype(&hb_buffer_get_glyph_positions) bufferGlyphPositions = nullptr;
  decltype(&hb_shape) shape = nullptr;
  decltype(&hb_ft_font_create_referenced) ftFontCreate = nullptr;
  decltype(&hb_ft_font_set_load_flags) ftFontSetLoadFlags = nullptr;
  decltype(&hb_font_destroy) fontDestroy = nullptr;
  decltype(&hb_unicode_funcs_get_default) unicodeFunctions = nullptr;
  decltype(&hb_unicode_script) unicodeScript = nullptr;
  decltype(&hb_unicode_general_category) unicodeCategory = nullptr;

  decltype(&fribidi_get_bidi_type) bidiType = nullptr;
  decltype(&fribidi_get_bidi_types) bidiTypes = nullptr;
  decltype(&fribidi_get_bracket_types) bracketTypes = nullptr;
  decltype(&fribidi_get_par_embedding_levels_ex) embeddingLevels = nullptr;
};

// The system's libharfbuzz.so.0 and libfribidi.so.0, opened on the first call. When they
// cannot be used, says so once on stderr; text is then drawn character by character.
const ShapingLibrary& shapingLibrary();

// True once shapingLibrary() has been called (tests of the lazy loading ask this).
bool shapingLibraryOpened();

}  // namespace platform
