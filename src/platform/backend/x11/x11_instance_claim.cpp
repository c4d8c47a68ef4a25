// The first instance's claim on the X server: ownership of the selection
// _HORLOGIX_U<uid>_S<screen>, held by a small unmapped window that carries the session
// token in a property. The server is the identity (every spelling of DISPLAY that
// reaches it meets here) and it drops the claim when the owner's connection closes, so
// a killed first instance leaves nothing stale. The test and the taking happen under a
// server grab: two instances starting together cannot both find the selection free.
#include <X11/Xatom.h>
#include <unistd.h>

#include <string>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_error_trap.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {

std::string X11Backend::claimSelectionName() const {
  return "_HORLOGIX_U" + std::to_string(getuid()) + "_S" + std::to_string(screen_);
}

std::string X11Backend::claimFirstInstance(const std::string& token) {
  Atom selection = XInternAtom(display_, claimSelectionName().c_str(), False);
  Atom tokenProperty = XInternAtom(display_, "_HORLOGIX_SESSION", False);
  std::string result;
  XGrabServer(display_);
  Window owner = XGetSelectionOwner(display_, selection);
  if (owner == None) {
    if (claimWindow_ == None) {
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;
      claimWindow_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, CWOverrideRedirect, &attributes);
    }
    XChangeProperty(display_, claimWindow_, tokenProperty, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(token.data()),
                    static_cast<int>(token.size()));
    XSetSelectionOwner(display_, selection, claimWindow_, CurrentTime);
    if (XGetSelectionOwner(display_, selection) == claimWindow_) result = token;
  } else {
    // The owner's window goes with its connection; a vanished one reads as no token.
    std::optional<std::string> published =
        readByteProperty(display_, owner, tokenProperty, XA_STRING, 4096);
    if (published) result = *published;
  }
  // The last reply came under the grab; the release needs no answer, only to go out.
  XUngrabServer(display_);
  XFlush(display_);
  return result;
}

// Nobody may convert the claim's selection: it carries no data. Refusing at once keeps
// a client that asks from waiting for an answer.
void X11Backend::onSelectionRequest(XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display_;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  // A requestor that is gone gives a BadWindow the quiet error handler takes.
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
}

}  // namespace platform
