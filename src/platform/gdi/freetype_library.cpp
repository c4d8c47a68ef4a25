/*
 * Binds FreeType's functions at run time into a table of pointers, built once by the first
 * freetypeLibrary() call and shared by later ones.
 */
#include "platform/gdi/freetype_library.h"

#include <cstdio>

#include "platform/kernel/shared_library.h"

namespace platform {

FreeTypeLibrary::FreeTypeLibrary(const char* soname) {
  SharedLibrary library(soname);
  // The chain stops at the first name that fails to resolve, leaving the pointers after it null,
  // so callers must check `usable` before calling through any of them.
  usable = library.loaded() && library.resolve("FT_Init_FreeType", initFreeType) &&
           library.resolve("FT_Done_FreeType", doneFreeType) &&
           library.resolve("FT_New_Face", newFace) && library.resolve("FT_Done_Face", doneFace) &&
           library.resolve("FT_Set_Pixel_Sizes", setPixelSizes) &&
           library.resolve("FT_Get_Char_Index", charIndex) &&
           library.resolve("FT_Load_Glyph", loadGlyph) &&
           library.resolve("FT_Render_Glyph", renderGlyph) &&
           library.resolve("FT_Get_Sfnt_Table", sfntTable);
  if (!usable) error = library.error();
}

const FreeTypeLibrary& freetypeLibrary() {
  // A failed open is kept too: later calls return the same unusable table without retrying or
  // printing again.
  static const FreeTypeLibrary library = [] {
    FreeTypeLibrary opened("libfreetype.so.6");
    if (!opened.usable) {
      std::fprintf(stderr, "horlogix: no text can be drawn without FreeType (%s); install libfreetype6\n",
                   opened.error.c_str());
    }
    return opened;
  }();
  return library;
}

}  // namespace platform
