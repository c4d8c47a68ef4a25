// What makes the program a good citizen of the window manager: every top-level window
// of ours says which process and host it belongs to (_NET_WM_PID, WM_CLIENT_MACHINE)
// and names one leader window as its client leader and group; the manager's pings
// (_NET_WM_PING) are answered from every wait, the wait of a playing sound included, so
// the manager never takes the program for hung; and a launch that passed a startup id
// (DESKTOP_STARTUP_ID) is told when our first window is shown, so its busy cursor ends.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/backend/x11/x11_backend.h"

namespace platform {
namespace {

std::int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// A value of a startup-notification message: quoted when it holds a blank, a quote or a
// backslash, which are escaped.
std::string startupValue(const std::string& value) {
  if (value.find_first_of(" \"\\") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::vector<std::string> CitizenAtoms::names(int screen) {
  return {"_NET_WM_PING",           "_NET_WM_PID",          "WM_CLIENT_LEADER",
          "_NET_STARTUP_ID",        "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO",
          "_NET_FRAME_EXTENTS",     "_NET_REQUEST_FRAME_EXTENTS", "_NET_WORKAREA",
          "_NET_SUPPORTED",         "MANAGER",              "WM_S" + std::to_string(screen)};
}

void CitizenAtoms::intern(Display* display, int screen) {
  // Fetched in one round trip, or from Xlib's cache when the backend's start asked.
  std::vector<std::string> list = names(screen);
  constexpr int count = sizeof(CitizenAtoms) / sizeof(Atom);
  static_assert(count == 12);
  std::vector<char*> pointers;
  for (std::string& name : list) pointers.push_back(name.data());
  Atom atoms[count];
  XInternAtoms(display, pointers.data(), count, False, atoms);
  Atom* members[count] = {
      &netWmPing,       &netWmPid,            &wmClientLeader,
      &netStartupId,    &netStartupInfoBegin, &netStartupInfo,
      &netFrameExtents, &netRequestFrameExtents, &netWorkarea,
      &netSupported,    &manager,             &managerSelection,
  };
  for (int i = 0; i < count; ++i) *members[i] = atoms[i];
}

void X11Backend::markAsOurs(Window window) {
  if (leader_ == None) {
    // Never mapped: it only carries what the group has in common.
    leader_ = XCreateSimpleWindow(display_, root_, -1, -1, 1, 1, 0, 0, 0);
    XClassHint classHint{const_cast<char*>("horlogix"), const_cast<char*>("Horlogix")};
    XSetClassHint(display_, leader_, &classHint);
    markAsOurs(leader_);
  }
  long pid = static_cast<long>(getpid());
  XChangeProperty(display_, window, citizen_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
    XChangeProperty(display_, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
  }
  XChangeProperty(display_, window, citizen_.wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&leader_), 1);
  if (!startupId_.empty() && !startupEnded_) {
    XChangeProperty(display_, window, citizen_.netStartupId, atoms_.utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(startupId_.data()),
                    static_cast<int>(startupId_.size()));
  }
}

void X11Backend::answerPing(const XClientMessageEvent& message) {
  XEvent reply{};
  reply.xclient = message;
  reply.xclient.window = root_;
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  flush();
}

// Takes the pings out of what has arrived and answers them; every other event stays
// queued for the loop.
void X11Backend::answerPingsNow() {
  auto isPing = [](Display*, XEvent* event, XPointer self) -> Bool {
    auto* backend = reinterpret_cast<X11Backend*>(self);
    return event->type == ClientMessage && event->xclient.format == 32 &&
           event->xclient.message_type == backend->atoms_.wmProtocols &&
           static_cast<Atom>(event->xclient.data.l[0]) == backend->citizen_.netWmPing;
  };
  XEvent event;
  while (XCheckIfEvent(display_, &event, isPing, reinterpret_cast<XPointer>(this)))
    answerPing(event.xclient);
}

// A pause (the bell standing in for a sound) that still answers pings.
void X11Backend::waitAnsweringPings(std::int64_t ms) {
  std::int64_t end = monotonicMs() + ms;
  for (std::int64_t left = ms; left > 0; left = end - monotonicMs()) {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) > 0) answerPingsNow();
  }
}

// "remove: ID=..." to the root, 20 bytes a message, the first as _NET_STARTUP_INFO_BEGIN.
void X11Backend::endStartupNotification() {
  if (startupId_.empty() || startupEnded_) return;
  startupEnded_ = true;
  std::string text = "remove: ID=" + startupValue(startupId_);
  text.push_back('\0');
  for (std::size_t at = 0; at < text.size(); at += 20) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = leader_ != None ? leader_ : root_;
    event.xclient.message_type = at == 0 ? citizen_.netStartupInfoBegin : citizen_.netStartupInfo;
    event.xclient.format = 8;
    std::memcpy(event.xclient.data.b, text.data() + at, std::min<std::size_t>(20, text.size() - at));
    XSendEvent(display_, root_, False, PropertyChangeMask, &event);
  }
  flush();
}

}  // namespace platform
