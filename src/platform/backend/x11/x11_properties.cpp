/*
 * Window property access on top of one request helper, whose result holder frees Xlib's buffer on
 * every return path. The readers check status, type and format before they touch the data, and
 * return nullopt if any of them does not fit. Xlib takes lengths in 32-bit units, so byte limits
 * are rounded up for the request and the surplus bytes are trimmed afterwards. The writer accepts
 * what the raw reader returned, an absent value meaning deletion.
 */
#include "platform/backend/x11/x11_properties.h"

#include <X11/Xatom.h>

#include <utility>

namespace platform {
namespace {

// Owns the buffer Xlib allocated. Pass it by reference: a copy would free the same buffer twice.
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
          Fetched& raw, unsigned long* after = nullptr) {
  // No request is sent for None; callers see the same status as for a window that is gone.
  if (window == None) return BadWindow;
  unsigned long left = 0;
  int status = XGetWindowProperty(display, window, property, 0, maxLongs, False, type,
                                  &raw.type, &raw.format, &raw.items, &left, &raw.data);
  if (after != nullptr) *after = status == Success ? left : 0;
  return status;
}

}  // namespace

std::optional<std::string> readByteProperty(Display* display, Window window, Atom property,
                                            Atom type, long maxBytes) {
  Fetched raw;
  // A limit of 5 bytes asks for 2 units, so up to 8 bytes may arrive and the length below cuts
  // them to 5.
  if (fetch(display, window, property, type, (maxBytes + 3) / 4, raw) != Success ||
      raw.type == None || (type != AnyPropertyType && raw.type != type) || raw.format != 8)
    return std::nullopt;
  unsigned long length = raw.items < static_cast<unsigned long>(maxBytes) ? raw.items : maxBytes;
  return std::string(reinterpret_cast<const char*>(raw.data), length);
}

std::optional<std::vector<unsigned long>> readLongProperty(Display* display, Window window,
                                                           Atom property, Atom type) {
  Fetched raw;
  // A list longer than 1024 items comes back as its first 1024.
  if (fetch(display, window, property, type, 1024, raw) != Success || raw.type == None ||
      (type != AnyPropertyType && raw.type != type) || raw.format != 32)
    return std::nullopt;
  // Xlib hands 32-bit items over as longs.
  const unsigned long* items = reinterpret_cast<const unsigned long*>(raw.data);
  return std::vector<unsigned long>(items, items + raw.items);
}

std::optional<RawProperty> readRawProperty(Display* display, Window window, Atom property,
                                           bool* gone, long maxBytes, bool* cut) {
  if (cut != nullptr) *cut = false;
  long first = maxBytes < kFirstReadBytes ? maxBytes : kFirstReadBytes;
  Fetched raw;
  unsigned long after = 0;
  int status = fetch(display, window, property, AnyPropertyType, (first + 3) / 4, raw, &after);
  // Tells a vanished window from an absent or non-8-bit property, since all of them return
  // nullopt.
  if (gone != nullptr) *gone = status != Success;
  if (status != Success || raw.type == None || raw.format != 8) return std::nullopt;
  // With the default limit, a property of 100000 bytes gives 65536 at first and leaves 34464, so
  // the second request asks for 25000 units.
  if (after > 0 && first < maxBytes) {
    // Longer than the first request: asked again for all of it (up to the limit), from
    // the start, so that a property changed in between is never read as a mix of two.
    unsigned long total = raw.items + after;
    long wanted = total < static_cast<unsigned long>(maxBytes) ? static_cast<long>(total) : maxBytes;
    Fetched whole;
    status = fetch(display, window, property, AnyPropertyType, (wanted + 3) / 4, whole, &after);
    if (gone != nullptr) *gone = status != Success;
    if (status != Success || whole.type == None || whole.format != 8) return std::nullopt;
    // Swapping keeps one owner per buffer: the first one is freed with whole at the end of this
    // block.
    std::swap(raw.type, whole.type);
    std::swap(raw.format, whole.format);
    std::swap(raw.items, whole.items);
    std::swap(raw.data, whole.data);
  }
  std::size_t length = raw.items;
  if (length > static_cast<std::size_t>(maxBytes)) length = static_cast<std::size_t>(maxBytes);
  // Both tests are needed: with a limit of 10, a 12-byte property arrives complete in 3 units,
  // leaving after at 0, and only the trimming shows the cut.
  if (cut != nullptr) *cut = after > 0 || length < raw.items;
  return RawProperty{raw.type, raw.format,
                     std::string(reinterpret_cast<const char*>(raw.data), length)};
}

void writeRawProperty(Display* display, Window window, Atom property,
                      const std::optional<RawProperty>& value) {
  if (!value) {
    XDeleteProperty(display, window, property);
    return;
  }
  // A property longer than one request can carry goes in pieces, the first replacing
  // what was there and the others appended to it.
  long requestLongs = XExtendedMaxRequestSize(display);
  // Zero means the server lacks the big-requests extension.
  if (requestLongs == 0) requestLongs = XMaxRequestSize(display);
  // Request sizes count 4-byte units; the 64 bytes held back leave room for the request's header.
  std::size_t piece = static_cast<std::size_t>(requestLongs) * 4 - 64;
  const auto* bytes = reinterpret_cast<const unsigned char*>(value->bytes.data());
  std::size_t size = value->bytes.size();
  std::size_t done = 0;
  int mode = PropModeReplace;
  // The body runs once even for an empty value, which leaves the property present with no bytes
  // instead of deleted.
  do {
    std::size_t length = size - done < piece ? size - done : piece;
    XChangeProperty(display, window, property, value->type, 8, mode, bytes + done,
                    static_cast<int>(length));
    done += length;
    mode = PropModeAppend;
  } while (done < size);
}

}  // namespace platform
