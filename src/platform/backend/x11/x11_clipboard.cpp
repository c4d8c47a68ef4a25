// The clipboard and the primary selection through the ICCCM selections CLIPBOARD and
// PRIMARY. A small unmapped window of our own, made at the first copy or paste, owns
// what we offer and receives what we ask for.
//
// Offering: the window becomes the selection's owner at a server timestamp (the ICCCM
// asks for one, not CurrentTime) and answers every SelectionRequest from the event
// table, also while a dialog or a message box runs its modal loop, since that loop
// waits through waitForInput too. It gives TARGETS, TIMESTAMP, UTF8_STRING (TEXT the
// same) and STRING (Latin-1; a character beyond it becomes "?"); a text larger than one
// chunk goes by INCR, a chunk each time the requestor deletes the property.
//
// Asking: UTF8_STRING first, STRING when the owner refuses it; an INCR answer is read
// chunk by chunk. The wait for each answer is bounded (kAnswerMs), so an owner that
// never answers costs a second, not the program; other events wait in Xlib's queue
// meanwhile, apart from SelectionRequests, which are answered at once (two programs
// pasting from each other must not wait on each other).
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/x11/x11_backend.h"

namespace platform {

struct X11Clipboard {
  Window window = None;
  Atom clipboard = None;
  Atom targets = None;
  Atom incr = None;
  Atom timestamp = None;
  Atom text = None;
  Atom paste = None;  // where answers to our requests are put
  Atom stamp = None;  // appended to, for a server timestamp
  struct Held {
    bool owned = false;
    std::string text;  // UTF-8
    Time since = CurrentTime;
  } held[2];
  // Texts on their way to a requestor by INCR.
  struct Outgoing {
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    std::string data;
    std::size_t sent = 0;
    bool finished = false;  // the closing empty chunk is written
    long previousMask = 0;
    std::int64_t lastMs = 0;
  };
  std::vector<Outgoing> outgoing;
};

namespace {

constexpr std::int64_t kAnswerMs = 1000;         // for each answer or chunk
constexpr std::size_t kChunkBytes = 64 * 1024;   // larger texts go by INCR
constexpr std::size_t kMostPasted = 1 << 20;     // bytes read from one paste at most
constexpr std::int64_t kOutgoingIdleMs = 10'000; // a requestor that stopped reading
constexpr std::size_t kMostOutgoing = 8;

int slot(Selection which) { return which == Selection::Clipboard ? 0 : 1; }

std::string latin1ToUtf8(const std::string& latin) {
  std::string out;
  out.reserve(latin.size());
  for (unsigned char c : latin) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Each character beyond Latin-1, and each byte that starts no character, becomes "?".
std::string utf8ToLatin1(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    int extra = byte >= 0xF0 && byte < 0xF8 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t c = byte & (0x7F >> extra);
    bool valid = byte < 0x80 || extra > 0;
    for (int k = 1; valid && k <= extra; ++k) {
      auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    out += valid && c < 0x100 ? static_cast<char>(c) : '?';
    i += valid ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

struct EventMatch {
  Window window;
  int type;
  Atom atom;  // the property, for PropertyNotify; the selection, for SelectionNotify
};

Bool matches(Display*, XEvent* event, XPointer argument) {
  const auto* want = reinterpret_cast<const EventMatch*>(argument);
  if (event->type != want->type || event->xany.window != want->window) return False;
  if (event->type == SelectionNotify) return event->xselection.selection == want->atom;
  if (event->type == PropertyNotify)
    return event->xproperty.atom == want->atom && event->xproperty.state == PropertyNewValue;
  return True;
}

// A property of our window as it lies there, up to kMostPasted bytes; its type None when
// it is absent.
struct Fetched {
  Atom type = None;
  int format = 0;
  std::string bytes;
};

Fetched fetchProperty(Display* display, Window window, Atom property) {
  Fetched out;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, kMostPasted / 4, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) != Success) {
    return out;
  }
  out.type = type;
  out.format = format;
  if (data != nullptr && format == 8) out.bytes.assign(reinterpret_cast<const char*>(data), items);
  if (data != nullptr) XFree(data);
  return out;
}

}  // namespace

X11Clipboard& X11Backend::clipboard() {
  if (clipboard_) return *clipboard_;
  clipboard_ = std::make_shared<X11Clipboard>();
  X11Clipboard& c = *clipboard_;
  const char* names[] = {"CLIPBOARD", "TARGETS", "INCR", "TIMESTAMP", "TEXT",
                         "_HORLOGIX_PASTE", "_HORLOGIX_STAMP"};
  Atom atoms[7] = {};
  XInternAtoms(display_, const_cast<char**>(names), 7, False, atoms);
  c.clipboard = atoms[0];
  c.targets = atoms[1];
  c.incr = atoms[2];
  c.timestamp = atoms[3];
  c.text = atoms[4];
  c.paste = atoms[5];
  c.stamp = atoms[6];
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  c.window = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  return c;
}

Atom X11Backend::selectionAtom(Selection which) {
  return which == Selection::Clipboard ? clipboard().clipboard : XA_PRIMARY;
}

// Waits for an event on our window; SelectionRequests meanwhile are answered.
bool X11Backend::awaitClipboardEvent(int type, Atom atom, XEvent* out, std::int64_t deadlineMs) {
  EventMatch want{clipboard().window, type, atom};
  for (;;) {
    XFlush(display_);
    XEventsQueued(display_, QueuedAfterReading);
    if (XCheckIfEvent(display_, out, matches, reinterpret_cast<XPointer>(&want))) return true;
    XEvent request;
    while (XCheckTypedEvent(display_, SelectionRequest, &request)) onSelectionRequestEvent(request);
    std::int64_t left = deadlineMs - monotonicCoarseMs();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
}

void X11Backend::offerSelection(Selection which, const std::string& text) {
  X11Clipboard& c = clipboard();
  // A selection growing key by key stays ours: the new text is given from now on without
  // taking the selection anew (two round trips a key). The clipboard is always taken, so
  // that a copy is sure to win over whoever copied last.
  X11Clipboard::Held& held = c.held[slot(which)];
  if (which == Selection::Primary && held.owned) {
    held.text = text;
    return;
  }
  // A zero-length append changes nothing but brings a PropertyNotify with the server's
  // time of this moment.
  XChangeProperty(display_, c.window, c.stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  Time now = CurrentTime;
  if (awaitClipboardEvent(PropertyNotify, c.stamp, &event, monotonicCoarseMs() + kAnswerMs))
    now = event.xproperty.time;
  Atom selection = selectionAtom(which);
  XSetSelectionOwner(display_, selection, c.window, now);
  held.owned = XGetSelectionOwner(display_, selection) == c.window;
  held.text = held.owned ? text : std::string();
  held.since = now;
}

std::string X11Backend::selectionText(Selection which) {
  X11Clipboard& c = clipboard();
  Atom selection = selectionAtom(which);
  Window owner = XGetSelectionOwner(display_, selection);
  X11Clipboard::Held& held = c.held[slot(which)];
  if (owner == c.window && held.owned) return held.text;
  if (owner == None) return {};
  for (Atom target : {atoms_.utf8String, XA_STRING}) {
    XDeleteProperty(display_, c.window, c.paste);
    XConvertSelection(display_, selection, target, c.paste, c.window, CurrentTime);
    XEvent event;
    if (!awaitClipboardEvent(SelectionNotify, selection, &event, monotonicCoarseMs() + kAnswerMs))
      return {};  // no answer: the owner is stuck or gone
    if (event.xselection.property == None) continue;  // refused: try the next target
    // The owner wrote its answer before it said so: the notices of that write are in the
    // queue already and would be taken for the first INCR chunk.
    EventMatch written{c.window, PropertyNotify, c.paste};
    XEvent stale;
    while (XCheckIfEvent(display_, &stale, matches, reinterpret_cast<XPointer>(&written))) {
    }
    // An answer in a type we do not read as text (COMPOUND_TEXT for UTF8_STRING, say):
    // the next target is asked for.
    if (std::optional<std::string> text = receivePasted()) return *text;
  }
  return {};
}

// The answer lies in our property: whole, or announced as INCR and then sent chunk by
// chunk, each one deleted to ask for the next, up to an empty one.
std::optional<std::string> X11Backend::receivePasted() {
  X11Clipboard& c = clipboard();
  Fetched first = fetchProperty(display_, c.window, c.paste);
  if (first.type == None) return std::string();
  std::string bytes;
  Atom type = first.type;
  if (type == c.incr) {
    XDeleteProperty(display_, c.window, c.paste);
    type = None;
    for (;;) {
      XEvent event;
      if (!awaitClipboardEvent(PropertyNotify, c.paste, &event, monotonicCoarseMs() + kAnswerMs))
        return std::string();  // the owner stopped sending: nothing half-pasted
      Fetched chunk = fetchProperty(display_, c.window, c.paste);
      XDeleteProperty(display_, c.window, c.paste);
      if (chunk.type == None) return std::string();
      if (chunk.bytes.empty()) break;
      if (type == None) type = chunk.type;
      bytes += chunk.bytes;
      if (bytes.size() >= kMostPasted) break;  // enough for any field; the owner times out
    }
  } else {
    bytes = std::move(first.bytes);
    XDeleteProperty(display_, c.window, c.paste);
  }
  if (bytes.size() > kMostPasted) bytes.resize(kMostPasted);
  if (type == XA_STRING) return latin1ToUtf8(bytes);
  if (type == atoms_.utf8String || type == c.text) return bytes;
  return std::nullopt;
}

void X11Backend::answerSelectionRequest(const XSelectionRequestEvent& request) {
  X11Clipboard& c = clipboard();
  int which = request.selection == c.clipboard ? 0 : 1;
  const X11Clipboard::Held& held = c.held[which];
  Atom property = request.property == None ? request.target : request.property;
  bool given = held.owned && request.owner == c.window &&
               (request.time == CurrentTime || held.since == CurrentTime ||
                request.time >= held.since);
  if (given) {
    if (request.target == c.targets) {
      Atom list[] = {c.targets, c.timestamp, atoms_.utf8String, c.text, XA_STRING};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 5);
    } else if (request.target == c.timestamp) {
      long stamp = static_cast<long>(held.since);
      XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&stamp), 1);
    } else if (request.target == atoms_.utf8String || request.target == c.text ||
               request.target == XA_STRING) {
      bool latin = request.target == XA_STRING;
      std::string data = latin ? utf8ToLatin1(held.text) : held.text;
      Atom type = latin ? XA_STRING : atoms_.utf8String;
      if (data.size() <= kChunkBytes) {
        XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
      } else {
        startOutgoing(request.requestor, property, type, std::move(data));
      }
    } else {
      given = false;  // MULTIPLE and other targets: refused
    }
  }
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display_;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = given ? property : None;
  reply.xselection.time = request.time;
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

// The INCR announcement; the chunks follow as the requestor deletes the property, which
// we hear of by watching its properties for the time of the transfer.
void X11Backend::startOutgoing(Window requestor, Atom property, Atom type, std::string data) {
  X11Clipboard& c = clipboard();
  std::int64_t now = monotonicCoarseMs();
  std::erase_if(c.outgoing, [&](const X11Clipboard::Outgoing& o) {
    return now - o.lastMs > kOutgoingIdleMs || (o.requestor == requestor && o.property == property);
  });
  if (c.outgoing.size() >= kMostOutgoing) c.outgoing.erase(c.outgoing.begin());
  X11Clipboard::Outgoing transfer;
  transfer.requestor = requestor;
  transfer.property = property;
  transfer.type = type;
  transfer.lastMs = now;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, requestor, &attributes) != 0)
    transfer.previousMask = attributes.your_event_mask;
  XSelectInput(display_, requestor, transfer.previousMask | PropertyChangeMask);
  long size = static_cast<long>(data.size());
  transfer.data = std::move(data);
  XChangeProperty(display_, requestor, property, c.incr, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&size), 1);
  c.outgoing.push_back(std::move(transfer));
}

// True when the event was a step of a transfer of ours.
bool X11Backend::continueOutgoing(const XPropertyEvent& event) {
  if (!clipboard_ || event.state != PropertyDelete) return false;
  X11Clipboard& c = *clipboard_;
  auto found = std::find_if(c.outgoing.begin(), c.outgoing.end(), [&](const X11Clipboard::Outgoing& o) {
    return o.requestor == event.window && o.property == event.atom;
  });
  if (found == c.outgoing.end()) return false;
  X11Clipboard::Outgoing& o = *found;
  if (o.finished) {
    // A window we watch keeps what we select on it now, should that have changed.
    XSelectInput(display_, o.requestor,
                 o.previousMask | (foreign_.count(o.requestor) != 0 ? foreignMainEvents() : 0));
    c.outgoing.erase(found);
    return true;
  }
  std::size_t size = std::min(kChunkBytes, o.data.size() - o.sent);
  XChangeProperty(display_, o.requestor, o.property, o.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(o.data.data() + o.sent),
                  static_cast<int>(size));
  o.sent += size;
  o.finished = size == 0;
  o.lastMs = monotonicCoarseMs();
  XFlush(display_);
  return true;
}

// The event table's entries for the selections.
void X11Backend::onSelectionRequestEvent(XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  if (clipboard_ && request.owner == clipboard_->window) {
    answerSelectionRequest(request);
  } else {
    onSelectionRequest(event);
  }
}

void X11Backend::onSelectionClear(XEvent& event) {
  if (!clipboard_ || event.xselectionclear.window != clipboard_->window) return;
  X11Clipboard::Held& held = clipboard_->held[event.xselectionclear.selection == clipboard_->clipboard ? 0 : 1];
  held.owned = false;
  held.text.clear();
}

void X11Backend::onPropertyNotifyEvent(XEvent& event) {
  if (continueOutgoing(event.xproperty)) return;
  onPropertyNotify(event);
}

}  // namespace platform
