#include "platform/gdi/fontconfig_library.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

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

// The configuration is only needed again at the next miss; give its heap back now. Its
// arena (see runInOwnArena) keeps no free room at its top meanwhile (by default the C
// library keeps 128 KB there, and a thread's arena gives back only beyond that).
void release(const FontconfigLibrary& fc) {
  constexpr int kLibraryDefault = 128 * 1024;
  mallopt(M_TOP_PAD, 0);
  mallopt(M_TRIM_THRESHOLD, 0);
  fc.fini();
  malloc_trim(0);
  mallopt(M_TRIM_THRESHOLD, kLibraryDefault);
  mallopt(M_TOP_PAD, kLibraryDefault);
}

// Runs `work` on a thread of its own, and waits for it. The C library gives a new thread
// an allocation arena of its own, so the hundreds of kilobytes fontconfig allocates for
// its configuration and lets go of at the end lie together there, apart from the
// program's own heap: they go back to the system whole, instead of being spread between
// the fonts and windows made meanwhile, which would keep their pages. The thread's stack
// is mapped for it and unmapped after it. Where no thread can be made, `work` runs here.
void findFallbacks(const FontconfigLibrary& fc, const FontMatchKey& key,
                   const std::vector<char32_t>& characters, std::vector<std::optional<FontMatch>>* out);

template <class Work>
void runInOwnArena(Work& work) {
  constexpr std::size_t kStackBytes = 1 << 20;
  void* stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  pthread_attr_t attributes;
  bool started = false;
  pthread_t thread{};
  if (stack != MAP_FAILED && pthread_attr_init(&attributes) == 0) {
    if (pthread_attr_setstack(&attributes, stack, kStackBytes) == 0) {
      auto run = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
      };
      started = pthread_create(&thread, &attributes, run, &work) == 0;
    }
    pthread_attr_destroy(&attributes);
  }
  if (started) {
    pthread_join(thread, nullptr);
    malloc_trim(0);  // what the thread's own cache of small blocks held went back to its arena
  } else {
    work();
  }
  if (stack != MAP_FAILED) munmap(stack, kStackBytes);
}

}  // namespace

int fontconfigLoads() { return loads; }

bool matchWithFontconfig(const FontconfigLibrary& fc, const FontMatchKey& key, FontMatch* out) {
  bool found = false;
  auto work = [&] {
    if (!load(fc)) return;
    if (FcPattern* match = bestMatch(fc, key, 0); match != nullptr) {
      found = readMatch(fc, match, out);
      fc.patternDestroy(match);
    }
    release(fc);
  };
  runInOwnArena(work);
  return found;
}

std::vector<std::optional<FontMatch>> fallbacksWithFontconfig(const FontconfigLibrary& fc,
                                                              const FontMatchKey& key,
                                                              const std::vector<char32_t>& characters) {
  std::vector<std::optional<FontMatch>> found(characters.size());
  if (characters.empty()) return found;
  auto work = [&] {
    if (!load(fc)) return;
    findFallbacks(fc, key, characters, &found);
    release(fc);
  };
  runInOwnArena(work);
  return found;
}

namespace {

void findFallbacks(const FontconfigLibrary& fc, const FontMatchKey& key,
                   const std::vector<char32_t>& characters, std::vector<std::optional<FontMatch>>* out) {
  std::vector<std::optional<FontMatch>>& found = *out;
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
}

}  // namespace
}  // namespace platform
