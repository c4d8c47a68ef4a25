#include "platform/backend/x11/x11_property_watch.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace platform {

bool PropertyWatch::open(const char* display, std::string* error) {
  close();
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    connection_ = connection;
    if (error != nullptr) *error = brokenReason();
    close();
    return false;
  }
  // Its socket is opened close-on-exec by libxcb: programs we start do not inherit it.
  connection_ = connection;
  return true;
}

void PropertyWatch::close() {
  if (connection_ == nullptr) return;
  xcb_disconnect(connection_);
  connection_ = nullptr;
}

bool PropertyWatch::watch(const unsigned long* windows, std::size_t count) {
  if (connection_ == nullptr) return false;
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  std::vector<xcb_void_cookie_t> cookies;
  cookies.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    cookies.push_back(xcb_change_window_attributes_checked(
        connection_, static_cast<xcb_window_t>(windows[i]), XCB_CW_EVENT_MASK, &mask));
  // The first check sends them all and waits for the server's answer to the last one
  // sent; the rest are answered by then.
  for (xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* failure = xcb_request_check(connection_, cookie)) std::free(failure);
  }
  return xcb_connection_has_error(connection_) == 0;
}

bool PropertyWatch::take(const std::function<void(unsigned long, unsigned long)>& changed) {
  if (connection_ == nullptr) return false;
  // One read of the socket; another only when that one brought something, since the
  // buffer may have held less than had arrived.
  for (;;) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    if (event == nullptr) break;
    while (event != nullptr) {
      // Errors of requests never checked do not occur here (every request is checked);
      // anything but a property change is dropped.
      if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
        auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        changed(property->window, property->atom);
      }
      std::free(event);
      event = xcb_poll_for_queued_event(connection_);
    }
  }
  return xcb_connection_has_error(connection_) == 0;
}

std::string PropertyWatch::brokenReason() const {
  if (connection_ == nullptr) return "not connected";
  switch (xcb_connection_has_error(connection_)) {
    case 0: return "connected";
    case XCB_CONN_ERROR: return "the connection failed or was closed by the server";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name cannot be parsed";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    default: return "the server refused the connection";
  }
}

}  // namespace platform
