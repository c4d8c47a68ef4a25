// Decoding with libsndfile, which is opened on the first decode; without it every sound
// is "cannot decode", as an unplayable file is. A memory image is read through
// libsndfile's virtual I/O over a bounded view, so no reader can step outside the bytes
// it was given; a file is opened by descriptor after checking it is a regular file (a
// FIFO or a device would block or never end). Whatever the container says, decoding
// stays within sane limits: channel count, sample rate and a fixed memory budget; a
// channel count or rate beyond them, or anything libsndfile refuses, is "cannot decode"
// (nullopt), never a crash, and never a word on stderr beyond the one line that says
// libsndfile is missing.
//
// Only the first ten seconds of a sound are decoded, and so played. Playback holds the
// program's one thread, and a chime plays up to twelve times: a ten-minute file at noon
// would otherwise stop the clock for two hours. A longer file is not refused; it is
// heard for its first ten seconds.
#include "platform/sound/wave_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/quiet_stderr.h"
#include "platform/sound/sndfile_library.h"

namespace platform {
namespace {

constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr sf_count_t kMaxSeconds = kMaxPlaySeconds;
// 128 MiB of 16-bit samples: ten seconds at the highest rate with every channel fit.
constexpr sf_count_t kMaxSamples = sf_count_t{64} * 1024 * 1024;
constexpr sf_count_t kChunkFrames = 4096;

struct MemoryView {
  const unsigned char* data;
  sf_count_t size;
  sf_count_t position;
};

sf_count_t viewLength(void* user) { return static_cast<MemoryView*>(user)->size; }

sf_count_t viewSeek(sf_count_t offset, int whence, void* user) {
  auto* view = static_cast<MemoryView*>(user);
  sf_count_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = view->position; break;
    case SEEK_END: base = view->size; break;
    default: return -1;
  }
  // A lying chunk size can ask for any offset; positions stay within [0, size].
  if (offset > 0 && base > view->size - offset) return -1;
  if (offset < 0 && base + offset < 0) return -1;
  view->position = base + offset;
  return view->position;
}

sf_count_t viewRead(void* destination, sf_count_t count, void* user) {
  auto* view = static_cast<MemoryView*>(user);
  if (count <= 0) return 0;
  const sf_count_t available = view->size - view->position;
  const sf_count_t n = std::min(count, available);
  if (n <= 0) return 0;
  std::memcpy(destination, view->data + view->position, static_cast<std::size_t>(n));
  view->position += n;
  return n;
}

sf_count_t viewWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t viewTell(void* user) { return static_cast<MemoryView*>(user)->position; }

struct SndfileCloser {
  const SndfileLibrary* sndfile;
  void operator()(SNDFILE* file) const { sndfile->close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Full scale is 1.0 = 32768, the inverse of libsndfile's own normalization, so that
// 8- and 16-bit samples come back exactly.
std::int16_t toInt16(float value) {
  const long scaled = std::lround(static_cast<double>(value) * 32768.0);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768L, 32767L));
}

// Reads the frames of the first kMaxSeconds as 16-bit samples, or nullopt when the
// stream is out of bounds or holds nothing.
std::optional<PcmSound> readAll(const SndfileLibrary& sndfile, SNDFILE* raw,
                                const SF_INFO& info) {
  SndfileHandle file(raw, SndfileCloser{&sndfile});
  if (file == nullptr) return std::nullopt;
  if (info.channels < 1 || info.channels > kMaxChannels) return std::nullopt;
  if (info.samplerate < kMinRate || info.samplerate > kMaxRate) return std::nullopt;

  const sf_count_t maxFrames =
      std::min(kMaxSeconds * info.samplerate, kMaxSamples / info.channels);
  // The header's frame count may lie either way; it only sizes the first allocation,
  // the reading loop below is what is trusted.

  // Everything is read as normalized float and scaled here, the same way for every
  // sample format: libsndfile's own float-to-short path would either truncate float
  // files to -1..1 or rescale them to their peak, changing their loudness.
  PcmSound sound;
  sound.rate = info.samplerate;
  sound.channels = info.channels;
  const auto channels = static_cast<std::size_t>(info.channels);
  if (info.frames > 0) {
    sound.samples.reserve(static_cast<std::size_t>(std::min(info.frames, maxFrames)) * channels);
  }
  std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
  sf_count_t total = 0;
  while (total < maxFrames) {
    const sf_count_t want = std::min(kChunkFrames, maxFrames - total);
    const sf_count_t got =
        std::max<sf_count_t>(sndfile.readf_float(file.get(), chunk.data(), want), 0);
    const std::size_t values = static_cast<std::size_t>(got) * channels;
    for (std::size_t i = 0; i < values; ++i) sound.samples.push_back(toInt16(chunk[i]));
    total += got;
    if (got < want) break;
  }
  if (total == 0) return std::nullopt;  // nothing to play
  sound.samples.shrink_to_fit();
  return sound;
}

}  // namespace

std::optional<PcmSound> decodeSoundImage(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) return std::nullopt;
  const SndfileLibrary* sndfile = sndfileLibrary();
  if (sndfile == nullptr) return std::nullopt;
  MemoryView view{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{viewLength, viewSeek, viewRead, viewWrite, viewTell};
  SF_INFO info{};
  QuietStderr quiet;
  SNDFILE* file = sndfile->open_virtual(&io, SFM_READ, &info, &view);
  return readAll(*sndfile, file, info);
}

std::optional<PcmSound> decodeSoundFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const SndfileLibrary* sndfile = sndfileLibrary();
  if (sndfile == nullptr) return std::nullopt;
  // Non-blocking open, so that a FIFO without a writer cannot hold us before the check.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // libsndfile does not own the descriptor, so it is closed exactly once, here, after
  // the decoder is done with it, whether the open succeeded or not.
  SF_INFO info{};
  QuietStderr quiet;
  auto sound = readAll(*sndfile, sndfile->open_fd(fd, SFM_READ, &info, SF_FALSE), info);
  ::close(fd);
  return sound;
}

}  // namespace platform
