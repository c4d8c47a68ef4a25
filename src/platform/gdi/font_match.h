// Which file holds a requested face. The answer is looked up in the persistent match
// cache first; only when it has none (or a stale one) is fontconfig loaded and asked,
// and its answer stored for the next start.
#pragma once

#include <string>

namespace platform {

class FontMatchCache;

// What is asked for: the family as the program names it, an OpenType weight (1..1000)
// and the slant. The size does not take part: only scalable faces are matched.
struct FontMatchKey {
  std::string family;
  int weight = 400;
  bool italic = false;

  bool operator==(const FontMatchKey&) const = default;
};

// What fontconfig answered: the file, the face inside it and the family it belongs to.
struct FontMatch {
  std::string file;
  int index = 0;
  std::string family;

  bool operator==(const FontMatch&) const = default;
};

// The cached match when it is still valid, else fontconfig's, which is then stored in
// `cache` (a failure to store is harmless). `cache` may be null: fontconfig every time.
// False when no font matches or fontconfig cannot be loaded.
bool matchFont(const FontMatchKey& key, FontMatchCache* cache, FontMatch* out);

}  // namespace platform
