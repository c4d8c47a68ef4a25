// fontconfig, opened the first time a font has to be matched rather than linked: a start
// whose matches all come from the match cache never maps it (nor expat, which it
// parses its configuration with). The library stays loaded once opened; its
// configuration does not: each match is followed by FcFini, so an idle program does not
// carry fontconfig's parsed configuration and font list on its heap.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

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
};

// The system's libfontconfig.so.1, opened on the first call (from any thread). When it
// cannot be used, says so once on stderr.
const FontconfigLibrary& fontconfigLibrary();

// fontconfig's choice of a scalable face for `key`, with its configuration loaded for
// this match only and released afterwards. False when nothing matches or `library` is
// not usable.
bool matchWithFontconfig(const FontconfigLibrary& library, const FontMatchKey& key, FontMatch* out);

}  // namespace platform
