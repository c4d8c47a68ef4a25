// Starts a program and waits until a window of the given WM_CLASS is viewable on the
// display, then prints "PID MILLISECONDS" (from just before the fork) and exits, leaving
// the program running. It watches as an Xlib client of the desktop would: the root's
// SubstructureNotify tells of each new top-level window (CreateNotify) and of the window
// manager's frames being mapped; each new window is watched for its class being set and
// for being mapped, and a window of the class is looked at (IsViewable) whenever one of
// those events arrives. No polling: the figure is as exact as the events are.
//   launch-until-mapped CLASS TIMEOUT_S COMMAND [ARG...]
// Exit 0 when the window appeared, 1 on timeout (the PID is still printed), 2 on misuse.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go meanwhile

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool hasClass(Display* display, Window window, const char* wanted) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return false;
  bool match = (hint.res_class != nullptr && strcasecmp(hint.res_class, wanted) == 0) ||
               (hint.res_name != nullptr && strcasecmp(hint.res_name, wanted) == 0);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  if (hint.res_name != nullptr) XFree(hint.res_name);
  return match;
}

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: launch-until-mapped CLASS TIMEOUT_S COMMAND [ARG...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "launch-until-mapped: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  const char* wanted = argv[1];
  const double timeoutMs = std::atof(argv[2]) * 1e3;
  const Window root = DefaultRootWindow(display);
  // Watching starts before the program does, so no window of it can be missed.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  const double start = nowMs();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[3], argv + 3);
    std::perror("launch-until-mapped: exec");
    _exit(127);
  }
  std::set<Window> created;  // top-level windows made since the start (frames included)
  std::set<Window> ofClass;  // those that carry the class
  auto done = [&](Window window) {
    if (!viewable(display, window)) return false;
    std::printf("%d %.1f\n", static_cast<int>(pid), nowMs() - start);
    return true;
  };
  while (nowMs() - start < timeoutMs) {
    if (XPending(display) == 0) {
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    Window changed = 0;
    switch (event.type) {
      case CreateNotify:
        if (event.xcreatewindow.parent != root) break;
        created.insert(event.xcreatewindow.window);
        XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
        changed = event.xcreatewindow.window;  // the class may have come with it
        break;
      case PropertyNotify:
        if (event.xproperty.atom == XA_WM_CLASS) changed = event.xproperty.window;
        break;
      case MapNotify:
        changed = event.xmap.window;
        break;
      default:
        break;
    }
    if (changed == 0) continue;
    if (created.count(changed) != 0 && ofClass.count(changed) == 0 &&
        hasClass(display, changed, wanted))
      ofClass.insert(changed);
    // A frame being mapped makes the window inside it viewable: every window of the
    // class is looked at again.
    for (Window window : ofClass) {
      if (done(window)) return 0;
    }
  }
  std::printf("%d -\n", static_cast<int>(pid));
  return 1;
}
