// A backend for sound tests: no windows, a fixed clock, and a record of every sound
// handed to it (label and decoded shape). Install it with installRecordingBackend().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace sound_test {

struct PlayedSound {
  std::string label;
  int rate;
  int channels;
  std::size_t frames;
};

class RecordingBackend : public platform::Backend {
 public:
  std::vector<PlayedSound> played;
  int bells = 0;
  bool outputWorks = true;

  std::int64_t nowMs() override { return 0; }
  void waitForInput(std::int64_t) override {}
  std::uint64_t freeMemoryBytes() override { return 0; }
  int freeResourcesPercent() override { return 100; }
  platform::NativeWindow createWindow(platform::WindowKind, int, int) override { return 0; }
  void destroyWindow(platform::NativeWindow) override {}
  void setVisible(platform::NativeWindow, bool) override {}
  void setTopmost(platform::NativeWindow, bool) override {}
  void moveWindow(platform::NativeWindow, int, int) override {}
  std::string title(platform::NativeWindow) override { return {}; }
  void setTitle(platform::NativeWindow, const std::string&) override {}
  bool exists(platform::NativeWindow) override { return false; }
  bool isShown(platform::NativeWindow) override { return false; }
  bool isIconic(platform::NativeWindow) override { return false; }
  platform::NativeWindow activeWindow() override { return 0; }
  void activate(platform::NativeWindow) override {}
  void bell() override { ++bells; }
  bool playSound(const std::string& label, const platform::PcmSound& sound) override {
    played.push_back({label, sound.rate, sound.channels, sound.frames()});
    return outputWorks;
  }

  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const PlayedSound& p : played) out.push_back(p.label);
    return out;
  }
};

// Installs a fresh recording backend and returns it; it stays owned by the platform.
inline RecordingBackend& installRecordingBackend() {
  auto owned = std::make_unique<RecordingBackend>();
  RecordingBackend& backend = *owned;
  platform::installBackend(std::move(owned));
  return backend;
}

}  // namespace sound_test
