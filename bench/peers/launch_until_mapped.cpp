// Starts a program and waits until a window of the given WM_CLASS is viewable on the
// display, then prints "PID MILLISECONDS" (from just before the fork) and exits, leaving
// the program running. The window is looked for among the root's children and their
// children, so a window manager's frames are seen through; the tree is polled every
// millisecond, which bounds the error of the figure.
//   launch-until-mapped CLASS TIMEOUT_S COMMAND [ARG...]
// Exit 0 when the window appeared, 1 on timeout (the PID is still printed), 2 on misuse.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

bool findMapped(Display* display, Window parent, const char* wanted, int depth) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    found = (hasClass(display, children[i], wanted) && viewable(display, children[i])) ||
            (depth > 1 && findMapped(display, children[i], wanted, depth - 1));
  }
  if (children != nullptr) XFree(children);
  return found;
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
  const double start = nowMs();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[3], argv + 3);
    std::perror("launch-until-mapped: exec");
    _exit(127);
  }
  const Window root = DefaultRootWindow(display);
  while (nowMs() - start < timeoutMs) {
    if (findMapped(display, root, wanted, 3)) {
      std::printf("%d %.1f\n", static_cast<int>(pid), nowMs() - start);
      return 0;
    }
    usleep(1000);
  }
  std::printf("%d -\n", static_cast<int>(pid));
  return 1;
}
