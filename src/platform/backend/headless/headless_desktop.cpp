/*
 * Keeps the whole desktop in maps: the program's own windows and other programs' windows share one
 * id space and one state record. Showing an own window goes through a request that may be lost.
 * Lost ones wait in the map watch and are asked for again at the start of a later wait, before the
 * input hook runs. Activation is one id plus a history, which decides who takes over when the
 * active window hides or goes. Time stands still during a wait unless the hook moves the clock.
 */
#include "platform/backend/headless/headless_desktop.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/window_access.h"

namespace platform {
namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(int year, int month, int day) {
  // January and February count as the last months of the year before, so a leap day falls at the
  // end of the counted year. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080;
  // 4 * 146097 + 135080 - 719468 gives 0.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t localMs(int year, int month, int day, int hour, int minute, int second) {
  return daysFromCivil(year, month, day) * kDayMs +
         ((hour * 60LL + minute) * 60 + second) * 1000;
}

// The clock starts at a fixed moment, not the host's time, so each run begins with the same
// readings.
HeadlessDesktop::HeadlessDesktop() : nowMs_(localMs(2026, 12, 22, 10, 0, 0)) {}

void HeadlessDesktop::setTimeOfDay(int hour, int minute, int second) {
  // Rounds down for times before 1970 too: -1 ms belongs to day -1, where plain division would
  // give day 0 and move the date.
  std::int64_t day = nowMs_ >= 0 ? nowMs_ / kDayMs : (nowMs_ - kDayMs + 1) / kDayMs;
  nowMs_ = day * kDayMs + ((hour * 60LL + minute) * 60 + second) * 1000;
}

void HeadlessDesktop::setDate(int year, int month, int day) {
  // The second modulo keeps the time of day within 0 to kDayMs - 1 when the clock is negative: -1
  // becomes 86399999.
  std::int64_t timeOfDay = ((nowMs_ % kDayMs) + kDayMs) % kDayMs;
  nowMs_ = daysFromCivil(year, month, day) * kDayMs + timeOfDay;
}

NativeWindow HeadlessDesktop::addForeignWindow(const std::string& title) {
  // Own and foreign windows draw from the same counter, which only goes up, so an id is not used
  // again after its window is destroyed.
  NativeWindow id = nextId_++;
  NativeState& s = windows_[id];
  s.title = title;
  s.shown = true;
  return id;
}

void HeadlessDesktop::retitleForeign(NativeWindow window, const std::string& title) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.title = title;
}

void HeadlessDesktop::setIconic(NativeWindow window, bool iconic) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.iconic = iconic;
}

void HeadlessDesktop::destroyForeign(NativeWindow window) {
  loseActivation(window);
  windows_.erase(window);
  // Comes last, so that whatever the core asks in response already finds the window gone and the
  // activation passed on.
  nativeWindowGone(window);  // as the real desktop reports a destroyed window
}

std::vector<std::string> HeadlessDesktop::takeAudio() {
  std::vector<std::string> out;
  // The swap leaves the record empty, so each sound is handed out once.
  out.swap(audio_);
  return out;
}

// The pointer leads into the map: it stays good while other windows come and go, but not past the
// destruction of this one.
const HeadlessDesktop::NativeState* HeadlessDesktop::state(NativeWindow window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const Surface* HeadlessDesktop::lastPresented(NativeWindow window) const {
  auto it = presented_.find(window);
  return it == presented_.end() ? nullptr : &it->second;
}

// The deadline is ignored, since no real time passes here. Without a hook nothing could ever end
// the wait, so it throws instead of letting the message loop spin.
void HeadlessDesktop::waitForInput(std::int64_t) {
  if (!hook_) {
    throw std::logic_error("the program waits for input and nothing on the simulated desktop supplies it");
  }
  recoverLostMaps();
  hook_();
}

// A request to show a window the desktop may lose (see loseMapRequests).
bool HeadlessDesktop::mapRequest(NativeState& window) {
  // Controls, popups and other programs' windows are shown at once and do not use up the count of
  // requests to lose.
  bool losable = window.own && (window.kind == WindowKind::Icon ||
                                window.kind == WindowKind::Dialog ||
                                window.kind == WindowKind::MessageBox);
  if (losable && mapsToLose_ > 0) {
    --mapsToLose_;
    return false;
  }
  window.shown = true;
  return true;
}

// Windows asked for and still not shown are asked for again once their look is due on
// the desktop's clock.
void HeadlessDesktop::recoverLostMaps() {
  // The due windows come as a separate list, so settling one inside the loop does not disturb the
  // iteration.
  for (NativeWindow id : mapWatch_.due(nowMs_)) {
    auto it = windows_.find(id);
    // The order matters: a window that is gone or already shown is settled without a new request,
    // which could otherwise use up one of the losses still to come.
    if (it == windows_.end() || it->second.shown || mapRequest(it->second)) {
      mapWatch_.settled(id);
    } else {
      mapWatch_.requestedAgain(id, nowMs_);
    }
  }
}

bool HeadlessDesktop::consumeTimerRelease() {
  // One release pays for one timer message; with none left the message stays waiting.
  if (timerReleases_ <= 0) return false;
  --timerReleases_;
  return true;
}

NativeWindow HeadlessDesktop::createWindow(WindowKind kind, int, int) {
  // The size is not kept. The new window starts hidden and enabled, and appears only through
  // setVisible.
  NativeWindow id = nextId_++;
  NativeState& s = windows_[id];
  s.own = true;
  s.kind = kind;
  return id;
}

void HeadlessDesktop::destroyWindow(NativeWindow window) {
  mapWatch_.settled(window);
  loseActivation(window);
  windows_.erase(window);
  presented_.erase(window);
}

void HeadlessDesktop::setVisible(NativeWindow window, bool visible) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  if (!visible) {
    it->second.shown = false;
    // Without this, a request still pending would bring the hidden window back at a later wait.
    mapWatch_.settled(window);
    loseActivation(window);
    return;
  }
  if (it->second.shown) return;
  // Stamped even if the request is then lost, so dialogs rank by when they were asked for. A
  // window already shown keeps its old stamp. The first stamp is 1, above the 0 that activate
  // starts its search from.
  it->second.shownAt = ++shows_;
  if (mapRequest(it->second)) {
    mapWatch_.settled(window);
  } else {
    mapWatch_.requested(window, nowMs_);
  }
}

void HeadlessDesktop::setTopmost(NativeWindow window, bool topmost) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.topmost = topmost;
}

void HeadlessDesktop::moveWindow(NativeWindow window, int x, int y) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  it->second.x = x;
  it->second.y = y;
}

void HeadlessDesktop::present(NativeWindow window, const Surface& surface) {
  if (windows_.count(window) != 0) presented_[window] = surface;
}

std::string HeadlessDesktop::title(NativeWindow window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? std::string() : it->second.title;
}

void HeadlessDesktop::readTitle(NativeWindow window, std::string& out) {
  auto it = windows_.find(window);
  if (it == windows_.end()) {
    out.clear();
  } else {
    out.assign(it->second.title);
  }
}

void HeadlessDesktop::setTitle(NativeWindow window, const std::string& title) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.title = title;
}

bool HeadlessDesktop::exists(NativeWindow window) { return windows_.count(window) != 0; }

bool HeadlessDesktop::isShown(NativeWindow window) {
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.shown;
}

bool HeadlessDesktop::isIconic(NativeWindow window) {
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.iconic;
}

void HeadlessDesktop::setEnabled(NativeWindow window, bool enabled) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.enabled = enabled;
}

void HeadlessDesktop::activate(NativeWindow window) {
  // An unknown id changes nothing, while 0 passes through and leaves no window active.
  if (window != 0 && windows_.count(window) == 0) return;
  // A disabled owner hands over to the enabled, shown dialog or box with the highest stamp: with a
  // dialog at 2 and a box at 3, the box wins, unless it is disabled itself.
  if (window != 0 && windows_[window].own && !windows_[window].enabled) {
    NativeWindow top = 0;
    std::uint64_t latest = 0;
    for (const auto& [id, s] : windows_) {
      bool dialog = s.kind == WindowKind::Dialog || s.kind == WindowKind::MessageBox;
      if (s.own && dialog && s.shown && s.enabled && s.shownAt > latest) {
        top = id;
        latest = s.shownAt;
      }
    }
    if (top == 0) return;  // disabled, and nothing to take its place: it stays inactive
    window = top;
  }
  active_ = window;
  if (window != 0) {
    // Each window stands in the history once, the latest last: activating 0x100, 0x101 and 0x100
    // again leaves 0x101, 0x100.
    activationHistory_.erase(
        std::remove(activationHistory_.begin(), activationHistory_.end(), window),
        activationHistory_.end());
    activationHistory_.push_back(window);
  }
}

// When the active window goes away or hides, the window active before it takes over
// if it is still there and shown; otherwise nothing is active.
void HeadlessDesktop::loseActivation(NativeWindow window) {
  // Done for inactive windows as well: once hidden, a window must be activated again before it can
  // inherit the activation.
  activationHistory_.erase(
      std::remove(activationHistory_.begin(), activationHistory_.end(), window),
      activationHistory_.end());
  if (active_ != window) return;
  active_ = 0;
  while (!activationHistory_.empty()) {
    NativeWindow candidate = activationHistory_.back();
    auto it = windows_.find(candidate);
    if (it != windows_.end() && it->second.shown) {
      active_ = candidate;
      return;
    }
    // Entries that are hidden or gone are dropped for good on the way to an earlier window.
    activationHistory_.pop_back();
  }
}

void HeadlessDesktop::bell() { audio_.push_back("beep"); }

bool HeadlessDesktop::playSound(const std::string& label, const PcmSound& sound) {
  audio_.push_back(label);
  // The clock moves on by the sound's length, as if the program had waited for it to finish;
  // timers may be due afterwards.
  nowMs_ += sound.lengthMs();
  return true;
}

}  // namespace platform
