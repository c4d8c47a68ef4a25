#include "platform/gdi/fontconfig_library.h"

#include <malloc.h>

#include <cstdio>

#include "platform/kernel/shared_library.h"

namespace platform {

FontconfigLibrary::FontconfigLibrary(const char* soname) {
  // SharedLibrary never closes what it opened: the pointers stay valid after it is gone,
  // and leak reports at exit can still name fontconfig's frames.
  SharedLibrary library(soname);
  usable = library.loaded() && library.resolve("FcInit", init) &&
           library.resolve("FcFini", fini) && library.resolve("FcPatternCreate", patternCreate) &&
           library.resolve("FcPatternDestroy", patternDestroy) &&
           library.resolve("FcPatternAddString", patternAddString) &&
           library.resolve("FcPatternAddInteger", patternAddInteger) &&
           library.resolve("FcPatternAddBool", patternAddBool) &&
           library.resolve("FcPatternGetString", patternGetString) &&
           library.resolve("FcPatternGetInteger", patternGetInteger) &&
           library.resolve("FcWeightFromOpenType", weightFromOpenType) &&
           library.resolve("FcConfigSubstitute", configSubstitute) &&
           library.resolve("FcDefaultSubstitute", defaultSubstitute) &&
           library.resolve("FcFontMatch", fontMatch);
  if (!usable) error = library.error();
}

const FontconfigLibrary& fontconfigLibrary() {
  static const FontconfigLibrary library = [] {
    FontconfigLibrary opened("libfontconfig.so.1");
    if (!opened.usable) {
      std::fprintf(stderr, "horlogix: fonts cannot be found without fontconfig (%s); install libfontconfig1\n",
                   opened.error.c_str());
    }
    return opened;
  }();
  return library;
}

bool matchWithFontconfig(const FontconfigLibrary& fc, const FontMatchKey& key, FontMatch* out) {
  if (!fc.usable || fc.init() == FcFalse) return false;
  bool found = false;
  if (FcPattern* pattern = fc.patternCreate(); pattern != nullptr) {
    fc.patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.family.c_str()));
    fc.patternAddInteger(pattern, FC_WEIGHT, fc.weightFromOpenType(key.weight));
    fc.patternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc.patternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc.configSubstitute(nullptr, pattern, FcMatchPattern);
    fc.defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.fontMatch(nullptr, pattern, &result);
    fc.patternDestroy(pattern);
    if (match != nullptr) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      found = fc.patternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
      if (found) {
        out->file = reinterpret_cast<const char*>(file);
        if (fc.patternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
        out->family.clear();
        if (fc.patternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
          out->family = reinterpret_cast<const char*>(family);
        }
      }
      fc.patternDestroy(match);
    }
  }
  // The configuration is only needed again at the next miss; give its heap back now.
  fc.fini();
  malloc_trim(0);
  return found;
}

}  // namespace platform
