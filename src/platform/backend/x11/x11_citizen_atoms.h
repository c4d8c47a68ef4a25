// The atoms of the window manager conventions the program follows as a citizen of the
// desktop (ping, process and host, client leader, startup notification, frame extents,
// the manager selection), interned in one round trip next to X11Atoms.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace platform {

struct CitizenAtoms {
  Atom netWmPing;
  Atom netWmPid;
  Atom wmClientLeader;
  Atom netStartupId;
  Atom netStartupInfoBegin;
  Atom netStartupInfo;
  Atom netFrameExtents;
  Atom netRequestFrameExtents;
  Atom netWorkarea;
  Atom netSupported;
  Atom manager;
  Atom managerSelection;  // WM_S<screen>

  void intern(Display* display, int screen);
  static std::vector<std::string> names(int screen);  // in the order of the members
};

}  // namespace platform
