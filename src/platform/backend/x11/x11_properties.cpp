#include "platform/backend/x11/x11_properties.h"

#include <X11/Xatom.h>

#include "platform/backend/x11/x11_error_trap.h"

namespace platform {
namespace {

struct RawProperty {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned char* data = nullptr;
  ~RawProperty() {
    if (data != nullptr) XFree(data);
  }
};

bool fetch(Display* display, Window window, Atom property, Atom type, long maxLongs,
           RawProperty& raw) {
  if (window == None) return false;
  ErrorTrap trap(display);
  unsigned long after = 0;
  int status = XGetWindowProperty(display, window, property, 0, maxLongs, False, type,
                                  &raw.type, &raw.format, &raw.items, &after, &raw.data);
  if (trap.failed() || status != Success || raw.type == None) return false;
  return type == AnyPropertyType || raw.type == type;
}

}  // namespace

std::optional<std::string> readByteProperty(Display* display, Window window, Atom property,
                                            Atom type, long maxBytes) {
  RawProperty raw;
  if (!fetch(display, window, property, type, (maxBytes + 3) / 4, raw) || raw.format != 8)
    return std::nullopt;
  unsigned long length = raw.items < static_cast<unsigned long>(maxBytes) ? raw.items : maxBytes;
  return std::string(reinterpret_cast<const char*>(raw.data), length);
}

std::optional<std::vector<unsigned long>> readLongProperty(Display* display, Window window,
                                                           Atom property, Atom type) {
  RawProperty raw;
  if (!fetch(display, window, property, type, 1024, raw) || raw.format != 32)
    return std::nullopt;
  // Xlib hands 32-bit items over as longs.
  const unsigned long* items = reinterpret_cast<const unsigned long*>(raw.data);
  return std::vector<unsigned long>(items, items + raw.items);
}

}  // namespace platform
