// Reads sent as xcb requests on Xlib's own connection, so that several go out together
// and their answers come back in one round trip: each ask sends a request, each take
// waits for its answer (the first take of a batch sends them all).
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "platform/backend/x11/x11_properties.h"

namespace platform {

xcb_get_property_cookie_t askLongProperty(xcb_connection_t* connection, Window window, Atom property,
                                          Atom type);

// As readLongProperty takes it: format 32 and of the type asked (any for
// AnyPropertyType), else none. `gone` (if given) tells a BadWindow answer.
std::optional<std::vector<unsigned long>> takeLongProperty(xcb_connection_t* connection,
                                                           xcb_get_property_cookie_t cookie,
                                                           Atom type, bool* gone = nullptr);

// The first part of an 8-bit property of any type, as readRawProperty asks for it.
xcb_get_property_cookie_t askRawProperty(xcb_connection_t* connection, Window window, Atom property);

// Its answer as readRawProperty gives it, `gone` and `cut` included. A property longer
// than the first part is read again whole, from the start, as readRawProperty does.
std::optional<RawProperty> takeRawProperty(Display* display, xcb_get_property_cookie_t cookie,
                                           Window window, Atom property, bool* gone,
                                           long maxBytes = kMaxWholeProperty, bool* cut = nullptr);

}  // namespace platform
