// Reading window properties whole. A window that vanished reads as having no such
// property: the request's status says so, without a sync.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A property as it lies on a window: its type, format and bytes (32-bit items as the
// longs Xlib hands over).
struct RawProperty {
  Atom type = 0;
  int format = 0;
  std::string bytes;
  bool operator==(const RawProperty&) const = default;
};

// The bytes of an 8-bit property of the given type (AnyPropertyType: any), at most
// maxBytes of them.
std::optional<std::string> readByteProperty(Display* display, Window window, Atom property,
                                            Atom type, long maxBytes = 64 * 1024);
// The items of a 32-bit property of the given type (CARDINAL, WINDOW, ATOM...; any with
// AnyPropertyType).
std::optional<std::vector<unsigned long>> readLongProperty(Display* display, Window window,
                                                           Atom property, Atom type);
// A first request of this many bytes takes in every ordinary title in one round trip.
constexpr long kFirstReadBytes = 64 * 1024;
// Properties longer than this are not read whole: no window title needs more, and the
// server would have to send it every time the title is read.
constexpr long kMaxWholeProperty = 16L * 1024 * 1024;

// Any 8-bit property, with its type, whatever its length up to maxBytes; *gone is set
// when the window does not exist, *cut when the property is longer than maxBytes (only
// the first maxBytes bytes are then read).
std::optional<RawProperty> readRawProperty(Display* display, Window window, Atom property,
                                           bool* gone = nullptr, long maxBytes = kMaxWholeProperty,
                                           bool* cut = nullptr);
// Puts back a property exactly as it was read, or deletes it when it was absent.
void writeRawProperty(Display* display, Window window, Atom property,
                      const std::optional<RawProperty>& value);

}  // namespace platform
