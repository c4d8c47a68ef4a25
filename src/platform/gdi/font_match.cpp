/*
 * Answers from the cache when it can and otherwise asks fontconfig, storing only successful
 * answers, so a failed match is tried again at the next call.
 */
#include "platform/gdi/font_match.h"

#include "platform/gdi/font_match_cache.h"
#include "platform/gdi/fontconfig_library.h"

namespace platform {

bool matchFont(const FontMatchKey& key, FontMatchCache* cache, FontMatch* out) {
  if (cache != nullptr) {
    if (std::optional<FontMatch> hit = cache->find(key)) {
      *out = std::move(*hit);
      return true;
    }
  }
  if (!matchWithFontconfig(fontconfigLibrary(), key, out)) return false;
  if (cache != nullptr) cache->store(key, *out);
  return true;
}

}  // namespace platform
