// Retitling another program's window, and the record that lets its own title come back.
//
// The first time we retitle a window we keep the title properties it had (its own) in
// the window's entry and, as copies, in properties of our own on the window; every write
// also puts the text we wrote there. Writing its own title back puts back exactly the
// properties it had, and removes the record. When the window changes its title while it
// shows ours, what it set is its own from then on. Only the properties the window uses
// are written: a client that knows only WM_NAME does not get a _NET_WM_NAME.
//
// A process that ends without giving the title back (killed, crashed, its display gone)
// leaves the record; the next first start on the display finds every window that still
// shows exactly the text we wrote and gives it its own title back.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_properties.h"
#include "platform/backend/x11/x11_xcb_reads.h"

namespace platform {
namespace {

// The program reads titles with a byte limit and hands the window's own title back as it
// read it: whole, or cut on a character boundary. Either way the window gets the whole
// title it had, never the cut one.
bool isOwnTitleAsRead(const std::string& text, const std::string& own) {
  if (text.size() > own.size() || own.compare(0, text.size(), text) != 0) return false;
  return text.size() == own.size() ||
         (static_cast<unsigned char>(own[text.size()]) & 0xC0) != 0x80;
}

}  // namespace

void X11Backend::putTitleProperty(Window window, ForeignWindow& entry, Atom property,
                                  const std::optional<RawProperty>& value) {
  bool net = property == atoms_.netWmName;
  std::optional<RawProperty>& cached = net ? entry.title.netWmName : entry.title.wmName;
  // Nothing is sent for what the window has already; a deletion of nothing would not
  // even come back as an event.
  if (cached == value) return;
  writeRawProperty(display_, window, property, value);
  cached = value;
  ++(net ? entry.ownNetWrites : entry.ownWmWrites);
  (net ? entry.netText : entry.wmText) = decodeTitle(cached);
}

void X11Backend::writeTitle(Window window, ForeignWindow& entry, const std::string& text) {
  if (titlesToRestore_) restoreTitlesNow();  // what the earlier instance left goes first
  std::string current = currentTitle(entry);
  bool ownChanged = entry.decorated && current != entry.written;
  // The title handed back may be the one the window had before it set a new one that the
  // program has not seen yet: the new one is what it gets back.
  bool staleGiveBack = ownChanged && isOwnTitleAsRead(text, entry.ownText);
  if (ownChanged) {
    // What it set is its own; a property it left alone still holds our text, and is
    // kept as the same title so that the two agree when they are given back.
    bool netOurs = entry.title.netWmName && entry.netText == entry.written;
    bool wmOurs = entry.title.wmName && entry.wmText == entry.written;
    entry.own = entry.title;
    if (netOurs) entry.own.netWmName = RawProperty{atoms_.utf8String, 8, current};
    if (wmOurs) entry.own.wmName = wmNameFor(current);
    entry.ownText = current;
  }
  if (entry.decorated && (staleGiveBack || isOwnTitleAsRead(text, entry.ownText))) {
    putTitleProperty(window, entry, atoms_.netWmName, entry.own.netWmName);
    putTitleProperty(window, entry, XA_WM_NAME, entry.own.wmName);
    entry.decorated = false;
    entry.own = {};
    entry.ownText.clear();
    entry.written.clear();
    dropRecord(window);
    flush();
    return;
  }
  if (text == current) return;
  bool first = !entry.decorated;
  // A title too long to be kept whole is never replaced: it could not come back as it was.
  if (first && entry.titleCut) return;
  if (first) {
    entry.decorated = true;
    entry.own = entry.title;
    entry.ownText = current;
  }
  bool net = entry.title.netWmName.has_value() || !entry.title.wmName.has_value();
  if (net) putTitleProperty(window, entry, atoms_.netWmName, RawProperty{atoms_.utf8String, 8, text});
  putTitleProperty(window, entry, XA_WM_NAME, wmNameFor(text));
  entry.written = text;
  putRecord(window, entry, first || ownChanged);
  flush();
}

void X11Backend::putRecord(Window window, const ForeignWindow& entry, bool whole) {
  if (whole) {
    writeRawProperty(display_, window, atoms_.recordOwnNetWmName, entry.own.netWmName);
    writeRawProperty(display_, window, atoms_.recordOwnWmName, entry.own.wmName);
  }
  writeRawProperty(display_, window, atoms_.recordWritten,
                   RawProperty{atoms_.utf8String, 8, entry.written});
}

void X11Backend::dropRecord(Window window) {
  XDeleteProperty(display_, window, atoms_.recordOwnNetWmName);
  XDeleteProperty(display_, window, atoms_.recordOwnWmName);
  XDeleteProperty(display_, window, atoms_.recordWritten);
}

void X11Backend::giveBackEveryTitle() {
  std::vector<Window> decorated;
  for (const auto& [window, entry] : foreign_)
    if (entry.decorated) decorated.push_back(window);
  for (Window window : decorated) {
    // Read again: the window may have changed its title since the last events were
    // taken in. What it set is its own; otherwise it gets back the title it had. (A
    // window found gone loses its entry here.)
    foreign_.at(window).titleKnown = false;
    if (knownTitle(window) == nullptr) continue;
    ForeignWindow& entry = foreign_.at(window);
    std::string current = currentTitle(entry);
    writeTitle(window, entry, current != entry.written ? current : entry.ownText);
  }
  XSync(display_, False);
}

void X11Backend::restoreTitlesNow() {
  titlesToRestore_ = false;
  // Managed windows are in the manager's list; withdrawn ones, and all of them without
  // a manager, are children of the root; under a manager without the list (twm) a
  // client is the window with WM_STATE in its frame, a child of the root.
  std::vector<Window> windows;
  auto clients = readLongProperty(display_, root_, atoms_.netClientList, XA_WINDOW);
  if (clients) windows.assign(clients->begin(), clients->end());
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count) && children) {
    windows.insert(windows.end(), children, children + count);
    if (!clients) {
      for (unsigned int i = 0; i < count; ++i) {
        if (own(children[i]) != nullptr || hasWmState(children[i])) continue;
        if (Window client = clientBelow(children[i], 3); client != 0) windows.push_back(client);
      }
    }
    XFree(children);
  }
  std::sort(windows.begin(), windows.end());
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());

  // Every window's record asked in one round trip (this runs while the manager takes the
  // icon on); only the windows that carry one are read further.
  xcb_connection_t* connection = XGetXCBConnection(display_);
  std::vector<std::pair<Window, xcb_get_property_cookie_t>> asked;
  for (Window window : windows) {
    if (own(window) == nullptr) asked.emplace_back(window, askRawProperty(connection, window, atoms_.recordWritten));
  }
  std::vector<std::pair<Window, std::string>> recorded;
  for (const auto& [window, cookie] : asked) {
    bool gone = false;
    auto record = takeRawProperty(display_, cookie, window, atoms_.recordWritten, &gone, kFirstReadBytes);
    if (record && record->type == atoms_.utf8String) recorded.emplace_back(window, std::move(record->bytes));
  }
  for (const auto& [window, written] : recorded) {
    auto net = readRawProperty(display_, window, atoms_.netWmName);
    auto wm = readRawProperty(display_, window, XA_WM_NAME);
    bool shows = (net || wm) && (!net || decodeTitle(net) == written) &&
                 (!wm || decodeTitle(wm) == written);
    if (shows) {
      auto ownNet = readRawProperty(display_, window, atoms_.recordOwnNetWmName);
      auto ownWm = readRawProperty(display_, window, atoms_.recordOwnWmName);
      if (ownNet || net) writeRawProperty(display_, window, atoms_.netWmName, ownNet);
      if (ownWm || wm) writeRawProperty(display_, window, XA_WM_NAME, ownWm);
    }
    dropRecord(window);
    if (auto entry = foreign_.find(window); entry != foreign_.end()) entry->second.titleKnown = false;
  }
  XSync(display_, False);
}

}  // namespace platform
