#include "platform/backend/x11/x11_backend.h"

#include "platform/backend/screen_scale.h"

#include <X11/XKBlib.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/backend/wall_clock_timer.h"
#include "platform/backend/x11/x11_error_trap.h"
#include "platform/kernel/linux_readings.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/wave_decoder.h"

namespace platform {

std::unique_ptr<X11Backend> X11Backend::open(std::string* error, MessagePoster poster,
                                             IconMover mover) {
  auto fail = [error](const char* reason) -> std::unique_ptr<X11Backend> {
    if (error != nullptr) *error = reason;
    return nullptr;
  };
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return fail("DISPLAY is not set");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail("no X server answers at that address");
  int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  int depth = DefaultDepth(display, screen);
  // Surfaces are 0x00RRGGBB words; they go to the server as they are.
  if (visual->c_class != TrueColor || depth < 24 || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
    XCloseDisplay(display);
    return fail("the default visual is not 24-bit TrueColor");
  }
  installQuietErrorHandler();
  auto backend = std::unique_ptr<X11Backend>(new X11Backend(display, std::move(poster), std::move(mover)));
  if (backend->timerFd_ < 0) return fail("cannot create a timer");
  return backend;
}

X11Backend::X11Backend(Display* display, MessagePoster poster, IconMover mover)
    : display_(display),
      scale_(screenScaleFromResources(XResourceManagerString(display))),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      visual_(DefaultVisual(display, screen_)),
      poster_(std::move(poster)),
      mover_(std::move(mover)) {
  // Every atom the start needs, the instance claim's too, in one round trip.
  std::vector<std::string> alsoNeeded = CitizenAtoms::names(screen_);
  alsoNeeded.push_back(claimSelectionName());
  alsoNeeded.push_back("_HORLOGIX_SESSION");
  atoms_.intern(display_, alsoNeeded);
  citizen_.intern(display_, screen_);
  // The root tells when the active window or the window manager changes; a new manager
  // announces itself with a MANAGER message (StructureNotify).
  XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask);
  readAtStart();
  watchManagerSelection();
  watchStruts();
  // The launch that started us waits for our first window; the programs we start do not
  // belong to it.
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id != nullptr && *id != '\0') {
    startupId_ = id;
    unsetenv("DESKTOP_STARTUP_ID");
  }
  timerFd_ = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  openedAtMs_ = monotonicCoarseMs();
}

// Asked at the first wait, once the windows shown at the start have been sent to the
// server with their maps: these answers are not needed for the first picture, and the
// server answers them while the manager takes the icon on.
void X11Backend::afterFirstMap() {
  if (afterFirstMapDone_) return;
  afterFirstMapDone_ = true;
  // What the start read is asked again from now on.
  start_ = StartReads{};
  workAreaHeld_ = false;
  heldWorkArea_.reset();
  // The window active now is the one the icon hands the activation back to, should a
  // manager give it to the icon as soon as it appears.
  activeWindow();
  // A held key repeats as presses alone, without a release between them, so that a key
  // held down since before a window had the focus stays known as such (x11_keyboard.cpp).
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);
}

X11Backend::~X11Backend() {
  if (titlesToRestore_) restoreTitlesNow();  // ended before it was done
  giveBackEveryTitle();
  while (!ownWindows_.empty()) destroyWindow(ownWindows_.begin()->first);
  // Ended without a window shown (a later start that ends at once): the launch is over.
  endStartupNotification();
  if (leader_ != None) XDestroyWindow(display_, leader_);
  for (auto& [window, context] : inputContexts_) {
    if (context != nullptr) XDestroyIC(context);
  }
  if (inputMethod_ != nullptr) XCloseIM(inputMethod_);
  if (timerFd_ >= 0) ::close(timerFd_);
  if (signalFd_ >= 0) ::close(signalFd_);
  XCloseDisplay(display_);
}

bool X11Backend::catchEndSignals(EndRequest request) {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
  int fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) return false;
  // Blocked, they wait in the descriptor until the loop reads them.
  if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
    ::close(fd);
    return false;
  }
  if (signalFd_ >= 0) ::close(signalFd_);
  signalFd_ = fd;
  endRequest_ = std::move(request);
  return true;
}

void X11Backend::takeEndSignals() {
  signalfd_siginfo info{};
  bool any = false;
  while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
  if (any && endRequest_) endRequest_();
}

std::int64_t X11Backend::firstTimerDueMs(std::int64_t now, std::int64_t periodMs) {
  return wallClockFirstDueMs(now, periodMs);
}

std::int64_t X11Backend::timerDueAfterClockWentBack(std::int64_t dueMs, std::int64_t periodMs,
                                                    std::int64_t now) {
  return wallClockDueAfterStepBackMs(dueMs, periodMs, now);
}

std::int64_t X11Backend::nowMs() {
  // A new zone file or TZ takes effect at the next reading of the time.
  return zoneWatch_.localNowMs();
}

std::uint64_t X11Backend::freeMemoryBytes() { return lastFreeBytes_ = readMemAvailableBytes(); }

int X11Backend::freeResourcesPercent() { return lastFreePercent_ = readFreeResourcesPercent(); }

void X11Backend::bell() {
  XBell(display_, 0);
  flush();
}

bool X11Backend::playSound(const std::string&, const PcmSound& sound) {
  // The window manager's pings are answered while the sound plays (it may last ten
  // seconds), or the manager would take the program for hung.
  if (playOnDefaultDevice(sound, [this] { answerPingsNow(); })) return true;
  // The bell in its place lasts as long as the default sound would, so that chimes in a
  // row ring as separate bells and can be counted.
  bell();
  waitAnsweringPings(defaultSound().lengthMs());
  return false;
}

void X11Backend::post(Window window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (poster_) poster_(window, message, wParam, lParam);
}

}  // namespace platform
