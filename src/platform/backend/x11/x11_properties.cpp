#include "platform/backend/x11/x11_properties.h"

#include <X11/Xatom.h>

namespace platform {
namespace {

struct Fetched {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned char* data = nullptr;
  ~Fetched() {
    if (data != nullptr) XFree(data);
  }
};

// Success, or the error the server answered with (BadWindow for a window gone).
int fetch(Display* display, Window window, Atom property, Atom type, long maxLongs,
          Fetched& raw) {
  if (window == None) return BadWindow;
  unsigned long after = 0;
  return XGetWindowProperty(display, window, property, 0, maxLongs, False, type, &raw.type,
                            &raw.format, &raw.items, &after, &raw.data);
}

}  // namespace

std::optional<std::string> readByteProperty(Display* display, Window window, Atom property,
                                            Atom type, long maxBytes) {
  Fetched raw;
  if (fetch(display, window, property, type, (maxBytes + 3) / 4, raw) != Success ||
      raw.type == None || (type != AnyPropertyType && raw.type != type) || raw.format != 8)
    return std::nullopt;
  unsigned long length = raw.items < static_cast<unsigned long>(maxBytes) ? raw.items : maxBytes;
  return std::string(reinterpret_cast<const char*>(raw.data), length);
}

std::optional<std::vector<unsigned long>> readLongProperty(Display* display, Window window,
                                                           Atom property, Atom type) {
  Fetched raw;
  if (fetch(display, window, property, type, 1024, raw) != Success || raw.type == None ||
      (type != AnyPropertyType && raw.type != type) || raw.format != 32)
    return std::nullopt;
  // Xlib hands 32-bit items over as longs.
  const unsigned long* items = reinterpret_cast<const unsigned long*>(raw.data);
  return std::vector<unsigned long>(items, items + raw.items);
}

std::optional<RawProperty> readRawProperty(Display* display, Window window, Atom property,
                                           bool* gone, long maxBytes) {
  Fetched raw;
  int status = fetch(display, window, property, AnyPropertyType, (maxBytes + 3) / 4, raw);
  if (gone != nullptr) *gone = status != Success;
  if (status != Success || raw.type == None || raw.format != 8) return std::nullopt;
  return RawProperty{raw.type, raw.format,
                     std::string(reinterpret_cast<const char*>(raw.data), raw.items)};
}

void writeRawProperty(Display* display, Window window, Atom property,
                      const std::optional<RawProperty>& value) {
  if (!value) {
    XDeleteProperty(display, window, property);
    return;
  }
  XChangeProperty(display, window, property, value->type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value->bytes.data()),
                  static_cast<int>(value->bytes.size()));
}

}  // namespace platform
