#include "platform/gdi/fontconfig_library.h"

#include <malloc.h>

#include <atomic>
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
           library.resolve("FcFontMatch", fontMatch) &&
           library.resolve("FcCharSetCreate", charSetCreate) &&
           library.resolve("FcCharSetDestroy", charSetDestroy) &&
           library.resolve("FcCharSetAddChar", charSetAddChar) &&
           library.resolve("FcCharSetHasChar", charSetHasChar) &&
           library.resolve("FcPatternAddCharSet", patternAddCharSet) &&
           library.resolve("FcPatternGetCharSet", patternGetCharSet);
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

namespace {

std::atomic<int> loads{0};

bool load(const FontconfigLibrary& fc) {
  if (!fc.usable) return false;
  ++loads;
  return fc.init() != FcFalse;
}

// fontconfig's best match for `key` (and for `character`, when not 0), destroyed by the caller.
FcPattern* bestMatch(const FontconfigLibrary& fc, const FontMatchKey& key, char32_t character) {
  FcPattern* pattern = fc.patternCreate();
  if (pattern == nullptr) return nullptr;
  fc.patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.family.c_str()));
  fc.patternAddInteger(pattern, FC_WEIGHT, fc.weightFromOpenType(key.weight));
  fc.patternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fc.patternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (character != 0) {
    // Glyphs are drawn one bit per pixel: a colour bitmap face has nothing to draw.
    fc.patternAddBool(pattern, FC_COLOR, FcFalse);
    if (FcCharSet* wanted = fc.charSetCreate(); wanted != nullptr) {
      fc.charSetAddChar(wanted, character);
      fc.patternAddCharSet(pattern, FC_CHARSET, wanted);
      fc.charSetDestroy(wanted);
    }
  }
  fc.configSubstitute(nullptr, pattern, FcMatchPattern);
  fc.defaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.fontMatch(nullptr, pattern, &result);
  fc.patternDestroy(pattern);
  return match;
}

bool readMatch(const FontconfigLibrary& fc, FcPattern* match, FontMatch* out) {
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  if (fc.patternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return false;
  out->file = reinterpret_cast<const char*>(file);
  if (fc.patternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
  out->family.clear();
  if (fc.patternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
    out->family = reinterpret_cast<const char*>(family);
  }
  return true;
}

// The configuration is only needed again at the next miss; give its heap back now.
void release(const FontconfigLibrary& fc) {
  fc.fini();
  malloc_trim(0);
}

}  // namespace

int fontconfigLoads() { return loads; }

bool matchWithFontconfig(const FontconfigLibrary& fc, const FontMatchKey& key, FontMatch* out) {
  if (!load(fc)) return false;
  bool found = false;
  if (FcPattern* match = bestMatch(fc, key, 0); match != nullptr) {
    found = readMatch(fc, match, out);
    fc.patternDestroy(match);
  }
  release(fc);
  return found;
}

std::vector<std::optional<FontMatch>> fallbacksWithFontconfig(const FontconfigLibrary& fc,
                                                              const FontMatchKey& key,
                                                              const std::vector<char32_t>& characters) {
  std::vector<std::optional<FontMatch>> found(characters.size());
  if (characters.empty() || !load(fc)) return found;
  std::vector<bool> answered(characters.size(), false);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (answered[i]) continue;
    answered[i] = true;
    FcPattern* match = bestMatch(fc, key, characters[i]);
    if (match == nullptr) continue;
    FcCharSet* holds = nullptr;
    FontMatch face;
    // The best match need not hold the character (the character set is one wish among
    // others): only a face that holds it is an answer.
    if (fc.patternGetCharSet(match, FC_CHARSET, 0, &holds) == FcResultMatch &&
        fc.charSetHasChar(holds, characters[i]) && readMatch(fc, match, &face)) {
      for (std::size_t j = i; j < characters.size(); ++j) {
        if (j == i || (!answered[j] && fc.charSetHasChar(holds, characters[j]))) {
          found[j] = face;
          answered[j] = true;
        }
      }
    }
    fc.patternDestroy(match);
  }
  release(fc);
  return found;
}

}  // namespace platform
