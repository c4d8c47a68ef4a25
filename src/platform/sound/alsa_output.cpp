// Playback on the ALSA "default" device: open without blocking (a busy or missing
// device must not hold the program), switch to blocking writes, let ALSA convert and
// resample to whatever the device takes, write every frame, then drain so the call
// returns when the sound has been played.
//
// libasound is opened on the first play (and silenced there, see alsa_library.h);
// without it nothing can be played and the caller rings the bell.
#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/sound/alsa_library.h"
#include "platform/sound/audio_output.h"

namespace platform {
namespace {

constexpr unsigned kLatencyUs = 100000;
// Consecutive failed recoveries before giving up, so a broken device cannot spin us.
constexpr int kMaxRecoveries = 8;

struct PcmCloser {
  const AlsaLibrary* alsa;
  void operator()(snd_pcm_t* pcm) const { alsa->pcm_close(pcm); }
};

}  // namespace

bool playOnDefaultDevice(const PcmSound& sound, const std::function<void()>& betweenPieces) {
  if (sound.channels <= 0 || sound.rate <= 0 || sound.frames() == 0) return false;
  const AlsaLibrary* alsa = alsaLibrary();
  if (alsa == nullptr) return false;

  snd_pcm_t* raw = nullptr;
  if (alsa->pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return false;
  }
  std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw, PcmCloser{alsa});
  if (alsa->pcm_nonblock(pcm.get(), 0) < 0) return false;
  // Samples are host-order int16, little-endian on every machine we build for.
  if (alsa->pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(sound.channels),
                           static_cast<unsigned>(sound.rate), 1 /* allow resampling */,
                           kLatencyUs) < 0) {
    return false;
  }

  const std::int16_t* next = sound.samples.data();
  auto left = static_cast<snd_pcm_uframes_t>(sound.frames());
  const auto piece = std::max<snd_pcm_uframes_t>(
      1, static_cast<snd_pcm_uframes_t>(sound.rate) * kPlayPieceMs / 1000);
  int recoveries = 0;
  while (left > 0) {
    const snd_pcm_sframes_t written = alsa->pcm_writei(pcm.get(), next, std::min(left, piece));
    if (betweenPieces) betweenPieces();
    if (written >= 0) {
      next += static_cast<std::size_t>(written) * static_cast<std::size_t>(sound.channels);
      left -= static_cast<snd_pcm_uframes_t>(written);
      recoveries = 0;
      continue;
    }
    if (written == -EAGAIN) {
      if (alsa->pcm_wait(pcm.get(), kPlayPieceMs) < 0) return false;
      continue;
    }
    // An underrun (-EPIPE) or a suspend (-ESTRPIPE) is recovered quietly and the write
    // retried; anything else ends the play.
    if (++recoveries > kMaxRecoveries ||
        alsa->pcm_recover(pcm.get(), static_cast<int>(written), 1 /* silent */) < 0) {
      return false;
    }
  }
  return alsa->pcm_drain(pcm.get()) >= 0;
}

}  // namespace platform
