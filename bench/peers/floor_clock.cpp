// The cheapest clock and memory meter imaginable, as a floor for the peers: wakes at each
// whole second, reads the local time and MemAvailable from /proc/meminfo, and does
// nothing with them. With --image it also keeps a 32x32 window and puts one 32x32 image
// into it each second, the least an icon painter must do.
//   floor-clock [--image]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long readMemAvailableKB() {
  char text[4096];
  int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return -1;
  text[got] = '\0';
  const char* at = std::strstr(text, "MemAvailable:");
  return at != nullptr ? std::strtol(at + 13, nullptr, 10) : -1;
}

struct ImageWindow {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(32 * 32);

  bool open() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 32, 0, 0, 0);
    XClassHint hint{const_cast<char*>("floor-image"), const_cast<char*>("Floor-image")};
    XSetClassHint(display, window, &hint);
    XSelectInput(display, window, ExposureMask);
    gc = XCreateGC(display, window, 0, nullptr);
    image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0,
                         reinterpret_cast<char*>(pixels.data()), 32, 32, 32, 0);
    XMapWindow(display, window);
    XFlush(display);
    return image != nullptr;
  }

  void put(long kb) {
    while (XPending(display) > 0) {  // Expose only; the next put repaints anyway
      XEvent event;
      XNextEvent(display, &event);
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(kb + i);
    XPutImage(display, window, gc, image, 0, 0, 0, 0, 32, 32);
    XFlush(display);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool withImage = argc > 1 && std::strcmp(argv[1], "--image") == 0;
  ImageWindow output;
  if (withImage && !output.open()) {
    std::fprintf(stderr, "floor-clock: cannot open the display\n");
    return 1;
  }
  timespec next{};
  clock_gettime(CLOCK_REALTIME, &next);
  for (;;) {
    next.tv_sec += 1;
    next.tv_nsec = 0;
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr) != 0) {
    }
    time_t seconds = time(nullptr);
    tm local{};
    localtime_r(&seconds, &local);
    long kb = readMemAvailableKB();
    if (withImage) output.put(kb + local.tm_sec);
  }
}
