// fontconfig, opened the first time a font has to be matched rather than linked: a start
// whose matches all come from the match cache never maps it (nor expat, which it
// parses its configuration with). The library stays loaded once opened; its
// configuration does not: each match is followed by FcFini, so an idle program does not
// carry fontconfig's parsed configuration and font list on its heap.
#pragma once

#include <fontconfig/fontconfig.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/font_match.h"

namespace platform {

struct FontconfigLibrary {
  // Opens `soname` and resolves every function below; usable only when all were found.
  explicit FontconfigLibrary(const char* soname);

  bool usable = false;
  std::string error;  // why it is not usable

  decltype(&FcInit) init = nullptr;
  decltype(&FcFini) fini = nullptr;
  decltype(&FcPatternCreate) patternCreate = nullptr;
  decltype(&FcPatternDestroy) patternDestroy = nullptr;
  decltype(&FcPatternAddString) patternAddString = nullptr;
  decltype(&FcPatternAddInteger) patternAddInteger = nullptr;
  decltype(&FcPatternAddBool) patternAddBool = nullptr;
  decltype(&FcPatternGetString) patternGetString = nullptr;
  decltype(&FcPatternGetInteger) patternGetInteger = nullptr;
  decltype(&FcWeightFromOpenType) weightFromOpenType = nullptr;
  decltype(&FcConfigSubstitute) configSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
  decltype(&FcFontMatch) fontMatch = nullptr;
  decltype(&FcCharSetCreate) charSetCreate = nullptr;
  decltype(&FcCharSetDestroy) charSetDestroy = nullptr;
  decltype(&FcCharSetAddChar) charSetAddChar = nullptr;
  decltype(&FcCharSetHasChar) charSetHasChar = nullptr;
  decltype(&FcPatternAddCharSet) patternAddCharSet = nullptr;
  decltype(&FcPatternGetCharSet) patternGetCharSet = nullptr;
};

// The system's libfontconfig.so.1, opened on the first call (from any thread). When it
// cannot be used, says so once on stderr.
const FontconfigLibrary& fontconfigLibrary();

// How many times this process has loaded fontconfig's configuration to match faces (each
// match, or batch of fallback matches, loads and releases it once).
int fontconfigLoads();

// fontconfig's choice of a scalable face for `key`, with its configuration loaded for
// this match only and released afterwards. False when nothing matches or `library` is
// not usable.
bool matchWithFontconfig(const FontconfigLibrary& library, const FontMatchKey& key, FontMatch* out);

// For each of `characters`, the face fontconfig draws it with when the face of `key` lacks
// it: the best match for `key` among the scalable, monochrome-renderable faces that hold
// the character; nothing when no face holds it. One configuration load serves them all,
// and a face found for one character answers for the others it holds.
std::vector<std::optional<FontMatch>> fallbacksWithFontconfig(const FontconfigLibrary& library,
                                                              const FontMatchKey& key,
                                                              const std::vector<char32_t>& characters);

}  // namespace platform
