// Reads sent as xcb requests on Xlib's own connection, so that several go out together
// and their answers come back in one round trip.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <optional>
#include <vector>

namespace platform {

xcb_get_property_cookie_t askLongProperty(xcb_connection_t* connection, Window window, Atom property,
                                          Atom type);

// As readLongProperty takes it: format 32 and of the type asked (any for
// AnyPropertyType), else none. `gone` (if given) tells a BadWindow answer.
std::optional<std::vector<unsigned long>> takeLongProperty(xcb_connection_t* connection,
                                                           xcb_get_property_cookie_t cookie,
                                                           Atom type, bool* gone = nullptr);

}  // namespace platform
