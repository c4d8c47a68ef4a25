// sndPlaySound: decides what to play (a file, an image in memory, or the default sound),
// decodes it and hands it to the backend, which plays it to its end.
//
// Every play is synchronous. SND_ASYNC is accepted and played synchronously as well:
// the program only ever waits for its chimes, and with nothing left playing in the
// background the stop request (a null sound) has nothing to do and simply succeeds.
//
// Results: TRUE when the requested sound was played; FALSE when it could not be decoded
// (whether or not the default sound was played in its place) or when no output device
// could be opened.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/kernel/resource_table.h"
#include "platform/sound/wave_decoder.h"
#include "platform/win16.h"

namespace {

// An image not known to the resource table is trusted to be as long as its RIFF header
// says, but never longer than this.
constexpr std::size_t kMaxUnknownImageBytes = 64u * 1024 * 1024;
constexpr std::size_t kRiffHeaderBytes = 8;

std::uint32_t readLe32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

struct Request {
  std::string label;
  std::optional<platform::PcmSound> sound;
};

Request memoryRequest(const void* image) {
  if (image == nullptr) return {"memory", std::nullopt};
  if (const platform::ResourceEntry* entry = platform::resourceEntryAt(image)) {
    return {entry->name, platform::decodeSoundImage(entry->data, entry->size)};
  }
  const auto* bytes = static_cast<const unsigned char*>(image);
  if (std::memcmp(bytes, "RIFF", 4) != 0) return {"memory", std::nullopt};
  const std::size_t size = std::min<std::size_t>(
      static_cast<std::size_t>(readLe32(bytes + 4)) + kRiffHeaderBytes, kMaxUnknownImageBytes);
  return {"memory", platform::decodeSoundImage(image, size)};
}

Request fileRequest(const char* path) {
  if (*path == '\0') return {"", std::nullopt};
  return {path, platform::decodeSoundFile(path)};
}

}  // namespace

BOOL sndPlaySound(LPCSTR sound, UINT flags) {
  const bool fromMemory = (flags & SND_MEMORY) != 0;
  if (sound == nullptr && !fromMemory) return TRUE;  // stop: nothing plays in the background

  const Request request = fromMemory ? memoryRequest(sound) : fileRequest(sound);
  if (request.sound) {
    return platform::backend().playSound(request.label, *request.sound) ? TRUE : FALSE;
  }
  if ((flags & SND_NODEFAULT) == 0) {
    platform::backend().playSound("default", platform::defaultSound());
  }
  return FALSE;
}
