// The atoms the backend speaks: ICCCM and EWMH names, interned once per display.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace platform {

struct X11Atoms {
  Atom utf8String;
  Atom compoundText;
  Atom wmProtocols;
  Atom wmDeleteWindow;
  Atom wmState;
  Atom netWmName;
  Atom netWmState;
  Atom netWmStateAbove;
  Atom netWmStateHidden;
  Atom netWmStateSkipTaskbar;
  Atom netWmStateSkipPager;
  Atom netActiveWindow;
  Atom netSupportingWmCheck;
  Atom netWmWindowType;
  Atom netWmWindowTypeUtility;
  Atom netWmWindowTypeDialog;
  Atom netWmWindowTypeNormal;
  Atom motifWmHints;
  Atom netClientList;
  Atom netWmStateModal;
  // Our record on a window we retitled: copies of its own title properties (each absent
  // when the window had none) and the title we wrote last.
  Atom recordOwnNetWmName;
  Atom recordOwnWmName;
  Atom recordWritten;
  // On the root: the frame the running manager gives the icon (its check window and the
  // four edges), so that a later start need not ask the manager before its map.
  Atom iconFrame;

  // Also interns `extra` in the same round trip, into Xlib's atom cache: later
  // XInternAtom calls for those names are then answered without asking the server.
  void intern(Display* display, const std::vector<std::string>& extra = {});
};

}  // namespace platform
