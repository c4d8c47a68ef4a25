// The seam between the platform core and the world outside the process. The core calls
// only this interface; the headless backend (a simulated desktop for tests and the
// scenario runner) and a display backend implement it.
//
// Native windows are the backend's own ids; the core maps them to 16-bit handles. The
// same id space covers the program's own windows and other programs' windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pixels/surface.h"
#include "platform/sound/pcm_sound.h"

namespace platform {

using NativeWindow = std::uint64_t;  // 0: no window
constexpr std::int64_t kNoDeadline = -1;

enum class WindowKind { Icon, Dialog, MessageBox, Control, Popup, Other };

// The two selections text is exchanged through: the clipboard (copy, cut, paste) and the
// primary selection (what was selected last, pasted by a middle click).
enum class Selection { Clipboard, Primary };

class Backend {
 public:
  virtual ~Backend() = default;

  // Local time of day as milliseconds since 1970-01-01 00:00 local time.
  virtual std::int64_t nowMs() = 0;
  // Called by every message loop when nothing is queued: waits for input or until the
  // deadline (a timer's due time, kNoDeadline for none). It may post messages.
  virtual void waitForInput(std::int64_t deadlineMs) = 0;
  // Called by the loop before it puts kept settings on disk and waits: what was shown
  // meanwhile goes out first, so that a slow disk never holds a window back.
  virtual void beforeWait() {}
  // Asked when a timer message is waiting and nothing else is queued: may it be
  // delivered now? A display delivers at once; the simulated desktop only when the
  // scenario says "tick".
  virtual bool consumeTimerRelease() { return true; }
  // Where a timer of this period, set now, falls due first. The simulated desktop keeps
  // whole periods after the moment the timer was set.
  virtual std::int64_t firstTimerDueMs(std::int64_t nowMs, std::int64_t periodMs) {
    return nowMs + periodMs;
  }
  // The clock was found more than a period before a timer's due time (it was set back):
  // where the timer falls due now. Here the phase is kept and the lead dropped.
  virtual std::int64_t timerDueAfterClockWentBack(std::int64_t dueMs, std::int64_t periodMs,
                                                  std::int64_t nowMs) {
    return dueMs - ((dueMs - nowMs - 1) / periodMs) * periodMs;
  }

  virtual std::uint64_t freeMemoryBytes() = 0;
  virtual int freeResourcesPercent() = 0;

  // The program's own top-level windows.
  virtual NativeWindow createWindow(WindowKind kind, int width, int height) = 0;
  virtual void destroyWindow(NativeWindow window) = 0;
  virtual void setVisible(NativeWindow window, bool visible) = 0;
  virtual void setTopmost(NativeWindow window, bool topmost) = 0;
  virtual void moveWindow(NativeWindow window, int x, int y) = 0;
  // The icon to its default place, (x, y) on a screen without frames or panels. A desktop
  // that knows its work area and frames puts it bottom left inside them instead, and
  // reports where as a drag's new place is reported.
  virtual void moveToDefaultPlace(NativeWindow window, int x, int y) { moveWindow(window, x, y); }
  virtual void present(NativeWindow, const Surface&) {}
  // A dialog or message box: it stays above its owner (0: none) and can be resized only
  // when `resizable`. Called before it is first shown.
  virtual void setDialogFrame(NativeWindow, NativeWindow /*owner*/, bool /*resizable*/) {}
  // EnableWindow on one of our top-level windows: a disabled one is the owner of a modal
  // dialog, which takes the activation whenever the owner would get it.
  virtual void setEnabled(NativeWindow, bool /*enabled*/) {}
  // Another instance was started while this one shows a dialog or box: the top one is
  // brought back (from iconic too) and activated. A desktop without a pointer does nothing.
  virtual void bringDialogsToFront() {}
  // "Move" from the icon's menu: the icon follows the pointer and the arrow keys until
  // a click or Enter drops it (the new place is reported as a drag's is) or Escape puts
  // it back. A desktop without a pointer does nothing.
  virtual void startIconMove(NativeWindow) {}

  // Any window, ours or another program's.
  virtual std::string title(NativeWindow window) = 0;
  // The same into a buffer the caller keeps, so that a title read every second need not
  // allocate once the buffer is large enough.
  virtual void readTitle(NativeWindow window, std::string& out) { out = title(window); }
  virtual void setTitle(NativeWindow window, const std::string& title) = 0;
  virtual bool exists(NativeWindow window) = 0;
  virtual bool isShown(NativeWindow window) = 0;
  virtual bool isIconic(NativeWindow window) = 0;
  virtual NativeWindow activeWindow() = 0;
  virtual void activate(NativeWindow window) = 0;  // 0: no window active

  // Device pixels per pixel of the program, each way: 2 on a 192-dpi screen. Every
  // position and size through this interface is in the program's pixels; only the
  // surfaces handed to present carry device pixels (Surface::scale).
  virtual int scaleFactor() { return 1; }
  // The largest window the program will show (its largest dialog), in its pixels, told
  // once before its first window: the factor is lowered until that window fits the work
  // area.
  virtual void fitScaleTo(int /*width*/, int /*height*/) {}

  // The size of the screen in pixels, for placing boxes in its middle.
  virtual void screenSize(int* width, int* height) {
    *width = 1024;
    *height = 768;
  }
  // The part of the screen windows may take (without the desktop's panels), in pixels.
  virtual RECT desktopWorkArea() {
    int width = 0, height = 0;
    screenSize(&width, &height);
    return RECT{0, 0, width, height};
  }

  // The display's bell.
  virtual void bell() = 0;
  // Plays a decoded sound to its end. `label` names it for a record ("BANG", a path,
  // "default"). Returns false when no output could be opened (the bell has rung then).
  virtual bool playSound(const std::string& label, const PcmSound& sound) = 0;

  // Instances of the program meet through a claim the desktop keeps for the first one
  // (session/session.h). Becomes the first instance of this user's program when no live
  // one holds the claim, publishing `token` with it, and returns `token`; otherwise
  // returns the token the live first instance published. Empty: this desktop keeps no
  // claims (the session then keeps one in a file).
  virtual std::string claimFirstInstance(const std::string& token) {
    (void)token;
    return {};
  }
  // A descriptor whose input must end a wait for input (another instance's messages);
  // -1 for none. The core reads it itself after the wait.
  virtual void watchDescriptor(int fd) { (void)fd; }
  // Whether the watched descriptor may hold input: a backend that polls it answers false
  // after a wait in which it stayed quiet, until the core has read it empty, so an idle
  // turn of the loop costs no read. watchedDrained(): the core read it until it was empty.
  virtual bool watchedMayHaveInput() { return true; }
  virtual void watchedDrained() {}

  // Selections. offerSelection: the program now holds the selection with this UTF-8
  // text, and gives it to every program that asks until another one takes it over.
  // selectionText: the selection's text as its holder gives it, the program's own or
  // another program's; nothing when no one holds it or the holder does not answer within
  // a short time. A desktop without selections keeps none.
  virtual void offerSelection(Selection, const std::string& /*text*/) {}
  virtual std::string selectionText(Selection) { return {}; }
};

Backend& backend();
// Installs the backend every platform call uses from now on (and resets the window
// manager's state, so a test or a scenario starts on a clean desktop).
void installBackend(std::unique_ptr<Backend> backend);

}  // namespace platform
