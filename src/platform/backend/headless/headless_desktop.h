// The simulated desktop: a backend that lives in memory. It has a clock that moves only
// when told to (or by the length of a sound that plays), injected memory and resources
// readings, other programs' windows that a test creates, activates, retitles, minimizes
// and destroys, and a record of every sound and beep.
//
// Input comes from a hook: whenever the program waits for input in any message loop,
// the desktop calls the hook, which may change the stage, post input, or release one
// timer message ("tick"). A hook that returns without giving input is called again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/map_watch.h"

namespace platform {

class HeadlessDesktop : public Backend {
 public:
  struct NativeState {
    bool own = false;
    WindowKind kind = WindowKind::Other;
    std::string title;
    bool shown = false;
    bool iconic = false;
    bool topmost = false;
    int x = 0;
    int y = 0;
    bool enabled = true;      // false: the owner of a modal dialog
    std::uint64_t shownAt = 0;  // when it was last shown
  };

  HeadlessDesktop();

  // The stage.
  void setClockMs(std::int64_t ms) { nowMs_ = ms; }
  void advanceClockMs(std::int64_t ms) { nowMs_ += ms; }
  // Keeps the date, sets the time of day (hundredths 0).
  void setTimeOfDay(int hour, int minute, int second);
  void setDate(int year, int month, int day);
  void setFreeMemoryKB(std::uint64_t kb) { freeMemoryBytes_ = kb * 1024; }
  void setFreeResources(int percent) { freeResources_ = percent; }
  // The screen's device pixels per pixel (1 unless a test of high-density drawing asks);
  // set before any window is made.
  void setScaleFactor(int scale) { scale_ = scale < 1 ? 1 : scale; }
  int scaleFactor() override { return scale_; }
  NativeWindow addForeignWindow(const std::string& title);
  void retitleForeign(NativeWindow window, const std::string& title);
  void setIconic(NativeWindow window, bool iconic);
  void destroyForeign(NativeWindow window);

  // The next `count` requests to show one of the program's windows (the icon, a dialog
  // or a box) are lost, as a window manager that is starting can lose them.
  void loseMapRequests(int count) { mapsToLose_ = count < 0 ? 0 : count; }

  // The selections, as the program or another program of the desktop left them.
  void setSelectionByOther(Selection which, const std::string& text) { selections_[index(which)] = text; }
  const std::string& selection(Selection which) const { return selections_[index(which)]; }

  // Input.
  void setInputHook(std::function<void()> hook) { hook_ = std::move(hook); }
  // Lets one waiting timer message through at the program's next wait.
  void releaseTimer() { ++timerReleases_; }

  // What happened.
  std::vector<std::string> takeAudio();
  const NativeState* state(NativeWindow window) const;
  const Surface* lastPresented(NativeWindow window) const;

  // Backend.
  std::int64_t nowMs() override { return nowMs_; }
  void waitForInput(std::int64_t deadlineMs) override;
  bool consumeTimerRelease() override;
  std::uint64_t freeMemoryBytes() override { return freeMemoryBytes_; }
  int freeResourcesPercent() override { return freeResources_; }
  NativeWindow createWindow(WindowKind kind, int width, int height) override;
  void destroyWindow(NativeWindow window) override;
  void setVisible(NativeWindow window, bool visible) override;
  void setTopmost(NativeWindow window, bool topmost) override;
  void moveWindow(NativeWindow window, int x, int y) override;
  void present(NativeWindow window, const Surface& surface) override;
  std::string title(NativeWindow window) override;
  void readTitle(NativeWindow window, std::string& out) override;
  void setTitle(NativeWindow window, const std::string& title) override;
  bool exists(NativeWindow window) override;
  bool isShown(NativeWindow window) override;
  bool isIconic(NativeWindow window) override;
  NativeWindow activeWindow() override { return active_; }
  // Activating the disabled owner of a modal dialog activates the top dialog instead.
  void activate(NativeWindow window) override;
  void setEnabled(NativeWindow window, bool enabled) override;
  void bell() override;
  bool playSound(const std::string& label, const PcmSound& sound) override;
  void offerSelection(Selection which, const std::string& text) override {
    selections_[index(which)] = text;
  }
  std::string selectionText(Selection which) override { return selections_[index(which)]; }

 private:
  static int index(Selection which) { return which == Selection::Clipboard ? 0 : 1; }
  void loseActivation(NativeWindow window);
  bool mapRequest(NativeState& window);
  void recoverLostMaps();

  std::int64_t nowMs_;
  std::uint64_t freeMemoryBytes_ = 8192ULL * 1024;
  int freeResources_ = 90;
  int scale_ = 1;
  std::map<NativeWindow, NativeState> windows_;
  std::map<NativeWindow, Surface> presented_;
  NativeWindow nextId_ = 0x100;
  NativeWindow active_ = 0;
  std::uint64_t shows_ = 0;
  std::vector<NativeWindow> activationHistory_;
  std::function<void()> hook_;
  int timerReleases_ = 0;
  std::vector<std::string> audio_;
  int mapsToLose_ = 0;
  MapWatch mapWatch_;
  std::string selections_[2];
};

// Milliseconds since 1970-01-01 of a local date and time.
std::int64_t localMs(int year, int month, int day, int hour, int minute, int second);

}  // namespace platform
