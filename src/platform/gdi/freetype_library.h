// FreeType, opened with the first font rather than linked: the program's start does not
// wait for the runtime linker to map and bind it and the libraries behind it (zlib,
// libpng, brotli), and the font work that opens it runs beside the display's opening
// (see startFontWork in font_cache.h). Once opened it stays loaded (see
// kernel/shared_library.h); HarfBuzz, when opened later, binds to this same copy.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <string>

namespace platform {

struct FreeTypeLibrary {
  // Opens `soname` and resolves every function below; usable only when all were found.
  explicit FreeTypeLibrary(const char* soname);

  bool usable = false;
  std::string error;  // why it is not usable

  decltype(&FT_Init_FreeType) initFreeType = nullptr;
  decltype(&FT_Done_FreeType) doneFreeType = nullptr;
  decltype(&FT_New_Face) newFace = nullptr;
  decltype(&FT_Done_Face) doneFace = nullptr;
  decltype(&FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
  decltype(&FT_Get_Char_Index) charIndex = nullptr;
  decltype(&FT_Load_Glyph) loadGlyph = nullptr;
  decltype(&FT_Render_Glyph) renderGlyph = nullptr;
  decltype(&FT_Get_Sfnt_Table) sfntTable = nullptr;
};

// The system's libfreetype.so.6, opened on the first call. When it cannot be used, says
// so once on stderr; no font can then be realized, and text is left undrawn as when no
// font file exists.
const FreeTypeLibrary& freetypeLibrary();

}  // namespace platform
