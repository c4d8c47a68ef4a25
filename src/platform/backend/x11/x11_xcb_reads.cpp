/*
 * Sends property requests over xcb and later turns each reply into a list of 32-bit values or a
 * byte string. The cookie an ask returns goes to the matching take, which waits for the reply and
 * frees what xcb allocated for it. An error, an absent property or another format gives no value,
 * while a present but empty property gives an empty one.
 */
#include "platform/backend/x11/x11_xcb_reads.h"

#include <X11/Xlib-xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

xcb_get_property_cookie_t askLongProperty(xcb_connection_t* connection, Window window, Atom property,
                                          Atom type) {
  // The length counts 4-byte units, so at most 1024 values are returned.
  return xcb_get_property(connection, 0, static_cast<xcb_window_t>(window),
                          static_cast<xcb_atom_t>(property), static_cast<xcb_atom_t>(type), 0, 1024);
}

std::optional<std::vector<unsigned long>> takeLongProperty(xcb_connection_t* connection,
                                                           xcb_get_property_cookie_t cookie,
                                                           Atom type, bool* gone) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
  if (gone != nullptr) *gone = error != nullptr && error->error_code == BadWindow;
  std::free(error);
  if (reply == nullptr) return std::nullopt;
  std::optional<std::vector<unsigned long>> values;
  if (reply->type != XCB_ATOM_NONE && (type == AnyPropertyType || reply->type == type) &&
      reply->format == 32) {
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The reply's length is in bytes and its items are 4 bytes wide, whatever the size of unsigned
    // long: 8 bytes make 2 values.
    int count = xcb_get_property_value_length(reply) / 4;
    values.emplace(items, items + count);
  }
  std::free(reply);
  return values;
}

xcb_get_property_cookie_t askRawProperty(xcb_connection_t* connection, Window window, Atom property) {
  return xcb_get_property(connection, 0, static_cast<xcb_window_t>(window),
                          static_cast<xcb_atom_t>(property), XCB_GET_PROPERTY_TYPE_ANY, 0,
                          (kFirstReadBytes + 3) / 4);
}

std::optional<RawProperty> takeRawProperty(Display* display, xcb_get_property_cookie_t cookie,
                                           Window window, Atom property, bool* gone,
                                           long maxBytes, bool* cut) {
  if (cut != nullptr) *cut = false;
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(XGetXCBConnection(display), cookie, &error);
  // Unlike in takeLongProperty, any error counts as gone, and so does a missing reply.
  if (gone != nullptr) *gone = error != nullptr || reply == nullptr;
  std::free(error);
  if (reply == nullptr) return std::nullopt;
  std::optional<RawProperty> value;
  if (reply->type != XCB_ATOM_NONE && reply->format == 8) {
    if (reply->bytes_after > 0 && kFirstReadBytes < maxBytes) {
      // Freed here because this return skips the free at the end.
      std::free(reply);
      return readRawProperty(display, window, property, gone, maxBytes, cut);
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    std::size_t items = static_cast<std::size_t>(xcb_get_property_value_length(reply));
    // With 10 bytes received and maxBytes 8, 8 are kept and cut is set, even if bytes_after is 0.
    std::size_t length = std::min(items, static_cast<std::size_t>(maxBytes));
    if (cut != nullptr) *cut = reply->bytes_after > 0 || length < items;
    value = RawProperty{reply->type, 8, std::string(bytes, length)};
  }
  std::free(reply);
  return value;
}

}  // namespace platform
