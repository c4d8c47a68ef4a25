// What the start reads off the root before the icon's map, asked in one go: the window
// manager's selection owner and check window, the work area, the frame kept from an
// earlier start, the manager's supported hints and the active window. Each would be a
// round trip of its own through Xlib; sent as xcb requests on Xlib's own connection,
// their answers come back together. The root's property changes are selected before the
// requests go out, so a change after these readings arrives as an event and is handled
// as any other (the work area is read again then, the active window forgotten).
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_xcb_reads.h"

namespace platform {

void X11Backend::readAtStart() {
  xcb_connection_t* connection = XGetXCBConnection(display_);
  auto ask = [&](Atom property, Atom type) { return askLongProperty(connection, root_, property, type); };
  auto owner = xcb_get_selection_owner(connection, static_cast<xcb_atom_t>(citizen_.managerSelection));
  auto workArea = ask(citizen_.netWorkarea, XA_CARDINAL);
  auto check = ask(atoms_.netSupportingWmCheck, XA_WINDOW);
  auto frame = ask(atoms_.iconFrame, XA_CARDINAL);
  auto supported = ask(citizen_.netSupported, XA_ATOM);
  auto active = ask(atoms_.netActiveWindow, AnyPropertyType);
  xcb_flush(connection);

  if (xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(connection, owner, nullptr)) {
    start_.managerOwner = reply->owner;
    std::free(reply);
  }
  start_.workArea = takeLongProperty(connection, workArea, XA_CARDINAL);
  start_.wmCheck = takeLongProperty(connection, check, XA_WINDOW);
  start_.iconFrame = takeLongProperty(connection, frame, XA_CARDINAL);
  start_.supported = takeLongProperty(connection, supported, XA_ATOM);
  start_.active = takeLongProperty(connection, active, AnyPropertyType);
  start_.fresh = true;

  // The active window, as rawActiveWindow reads it; a change comes as PropertyNotify.
  activeSet_ = start_.active.has_value();
  activeRaw_ = start_.active && !start_.active->empty() ? (*start_.active)[0] : 0;
  activeKnown_ = true;
}

// The manager's _NET_SUPPORTED: the start's reading while it holds, else asked.
std::optional<std::vector<unsigned long>> X11Backend::supportedAtoms() {
  if (start_.fresh) return start_.supported;
  return readLongProperty(display_, root_, citizen_.netSupported, XA_ATOM);
}

}  // namespace platform
