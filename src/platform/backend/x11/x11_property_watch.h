// Other programs' windows' property changes, heard on a connection of their own that the
// loop never sleeps on. A window manager answers every title we write with properties of
// its own on that window (openbox: _NET_WM_VISIBLE_NAME); heard on the main connection,
// each would wake the loop a millisecond after it went to sleep, although the program
// only looks at other windows' titles and states at its tick. Here they wait on the
// socket until the tick takes them in, without blocking.
#pragma once

#include <functional>
#include <string>

struct xcb_connection_t;

namespace platform {

class PropertyWatch {
 public:
  PropertyWatch() = default;
  ~PropertyWatch() { close(); }
  PropertyWatch(const PropertyWatch&) = delete;
  PropertyWatch& operator=(const PropertyWatch&) = delete;

  // Connects to the display named `display`; false, with the reason in *error, when it
  // cannot (the watch stays closed).
  bool open(const char* display, std::string* error);
  bool isOpen() const { return connection_ != nullptr; }
  void close();

  // Asks for the property changes of each window and waits until the server has taken
  // every request in (one round trip for them all): a change made after this returns
  // comes as an event. A window already gone is skipped (its BadWindow is dropped).
  // False when the connection has broken; see broken().
  bool watch(const unsigned long* windows, std::size_t count);
  // Hands each property change that has arrived to `changed` (window, atom), reading the
  // socket once, without blocking. False when the connection has broken.
  bool take(const std::function<void(unsigned long window, unsigned long atom)>& changed);
  // Why the connection broke, for the one line that says so.
  std::string brokenReason() const;

 private:
  xcb_connection_t* connection_ = nullptr;
};

}  // namespace platform
