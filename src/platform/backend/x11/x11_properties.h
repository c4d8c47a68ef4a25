// Reading window properties whole, with errors trapped: a window that vanished reads
// as having no such property.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The bytes of an 8-bit property of the given type (AnyPropertyType: any), at most
// maxBytes of them.
std::optional<std::string> readByteProperty(Display* display, Window window, Atom property,
                                            Atom type, long maxBytes = 64 * 1024);
// The items of a 32-bit property (CARDINAL, WINDOW, ATOM...).
std::optional<std::vector<unsigned long>> readLongProperty(Display* display, Window window,
                                                           Atom property, Atom type);

}  // namespace platform
