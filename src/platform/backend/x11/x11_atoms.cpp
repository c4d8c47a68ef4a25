/*
 * Turns a fixed list of names, plus the caller's extras, into atoms with one Xlib call, then deals
 * the fixed part out to the struct's fields by position.
 */
#include "platform/backend/x11/x11_atoms.h"

namespace platform {

void X11Atoms::intern(Display* display, const std::vector<std::string>& extra) {
  // Names in the order of the members, fetched in one round trip.
  static const char* const names[] = {
      "UTF8_STRING",           "COMPOUND_TEXT",
      "WM_PROTOCOLS",          "WM_DELETE_WINDOW",
      "WM_STATE",              "_NET_WM_NAME",
      "_NET_WM_STATE",         "_NET_WM_STATE_ABOVE",
      "_NET_WM_STATE_HIDDEN",  "_NET_WM_STATE_SKIP_TASKBAR",
      "_NET_WM_STATE_SKIP_PAGER", "_NET_ACTIVE_WINDOW",
      "_NET_SUPPORTING_WM_CHECK", "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_DIALOG",
      "_NET_WM_WINDOW_TYPE_NORMAL", "_MOTIF_WM_HINTS",
      "_NET_CLIENT_LIST",      "_NET_WM_STATE_MODAL",   "_HORLOGIX_OWN_NET_WM_NAME",
      "_HORLOGIX_OWN_WM_NAME", "_HORLOGIX_WRITTEN_TITLE", "_HORLOGIX_ICON_FRAME",
  };
  constexpr int count = sizeof names / sizeof names[0];
  // Catches a field added without its name, or the reverse, but not a wrong order: names[i] must
  // still match members[i] below.
  static_assert(count * sizeof(Atom) == sizeof(X11Atoms));
  std::vector<char*> all;
  for (const char* name : names) all.push_back(const_cast<char*>(name));
  // These pointers borrow the strings in `extra`, which must stay unchanged until the call
  // returns.
  for (const std::string& name : extra) all.push_back(const_cast<char*>(name.c_str()));
  std::vector<Atom> atoms(all.size());
  // False makes the server create names it does not know yet, so none comes back as None for being
  // new.
  XInternAtoms(display, all.data(), static_cast<int>(all.size()), False, atoms.data());
  Atom* members[count] = {
      &utf8String,      &compoundText,          &wmProtocols,          &wmDeleteWindow,
      &wmState,         &netWmName,             &netWmState,           &netWmStateAbove,
      &netWmStateHidden, &netWmStateSkipTaskbar, &netWmStateSkipPager, &netActiveWindow,
      &netSupportingWmCheck, &netWmWindowType,  &netWmWindowTypeUtility,
      &netWmWindowTypeDialog, &netWmWindowTypeNormal, &motifWmHints,
      &netClientList,   &netWmStateModal,       &recordOwnNetWmName,    &recordOwnWmName,      &recordWritten,
      &iconFrame,
  };
  // Stops at `count`: with 24 names and 3 extras, atoms[24] to atoms[26] have no field and are
  // dropped here.
  for (int i = 0; i < count; ++i) *members[i] = atoms[i];
}

}  // namespace platform
