// What the instances of the program on one desktop share: which of them is the first,
// the window class it registered with the class's extra words, window handles that mean
// the same window in every instance, and messages posted to another instance's window.
//
// How it works. Each instance is its own process. The first instance of a user on a
// desktop is the one that holds the desktop's claim:
//   - on X11 the claim is ownership of a selection named for the program, the user and
//     the screen (as window managers and tray hosts claim theirs). The server itself is
//     the identity, so ":0", ":0.0", "unix:0" or any other way of naming one server
//     meet in one claim, and the server drops the claim when its owner's connection
//     closes: a crashed or killed first instance never leaves a stale one. The claim is
//     tested and taken under a server grab, so two instances starting together cannot
//     both become the first.
//   - on the simulated desktop (no server) the claim is an flock on a file named for the
//     desktop in the runtime directory, which the kernel drops when its holder dies.
// Along with its claim the first instance publishes a session token and its runtime
// directory (so an instance started with another XDG_RUNTIME_DIR still finds it);
// everything else lives in files of that token in that private directory:
//   - horlogix-TOKEN.session: a small shared record (mmap), made fresh by each first
//     instance, so the class words start at zero: the registered class (name, fields,
//     its procedure as an offset into this same program), the class's extra bytes, and
//     which process holds each range of window handles and who last wrote each word. Its
//     flock makes short critical sections: every class word read and write, and the
//     test-and-set the program brackets with LockClassWords/UnlockClassWords. A word
//     other than 0 that a later instance wrote goes back to 0 when it leaves, whatever
//     road it takes out, and reads as 0 once it has died (the guard of a second
//     instance killed with its dialog open); a writer is known by its pid and the time
//     its process started, so a pid given out again is not taken for it.
//   - horlogix-TOKEN-PID.sock: a datagram socket per instance. PostMessage to a handle
//     in another instance's range is sent there; the receiver takes it into its queue at
//     its next GetMessage (the backend's wait watches the socket, so the main loop and
//     every modal loop see it), accepting only well-formed private messages from the
//     same user to a window it has.
// Handles are split into ranges: the first instance's windows get 1..1023, every later
// instance takes a range of its own, so a handle kept in a class word names one window
// in every instance. Files of sessions whose first instance has died are swept by the
// next first instance. HORLOGIX_SESSION_TRACE=FILE appends every class word write there
// (pid, time, offset, old and new value) for tests. Without a session (a refused
// runtime directory, the unit tests) every call here falls back to the one process:
// local classes, the whole handle range.
//
// Start reading at join() in session.cpp; shared_class.cpp and instance_channel.cpp hold
// the class and the messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/win16.h"

namespace platform::session {

struct JoinOptions {
  // Names the desktop when the backend keeps no claims of its own (the simulated
  // desktop): instances that give the same name meet.
  std::string desktopName;
  // Used in place of the user's private runtime directory (the scenario runner keeps one
  // per script); it must pass the same checks.
  std::string runtimeDirectory;
};

// Joins the desktop's session. Returns 1 when another live instance is the first
// instance here, 0 when this one now is. When no session can be had, *problem says why
// (for stderr) and the instance runs on its own as a first instance.
HINSTANCE join(const JoinOptions& options, std::string* problem);
// Leaves it: the claim, the socket and, for the first instance, the record go.
void leave();
bool active();

// The window manager's side.
struct HandleRange {
  HANDLE first;
  HANDLE last;
};
HandleRange windowHandleRange();
// The class the first instance registered, for the first instance to publish and for a
// later one to take over when it creates a window of it.
void publishClass(const std::string& name, const WNDCLASS& fields);
void withdrawClass(const std::string& name);
bool adoptClass(const std::string& name, WNDCLASS* fields, std::string* registeredName);
// The shared extra bytes of the session's class, null when `name` is not it.
std::uint8_t* sharedClassExtra(const std::string& name, std::size_t* size);
void lockWords();
void unlockWords();
// Written under the lock; traced when HORLOGIX_SESSION_TRACE names a file.
void noteClassWordWrite(int offset, WORD oldValue, WORD newValue);
// Under the lock, before a word is read: a value other than 0 that a later instance
// wrote and left behind when it died (killed while it held the Settings dialog's guard)
// is cleared, so it cannot bar every later start for the first instance's whole life.
void clearWordOfDeadWriter(std::uint8_t* extra, int offset);

// True when `window` lies in another instance's range.
bool isOtherInstancesHandle(HWND window);
// Sends the message; false when no instance is there to take it (it is lost).
bool postToOtherInstance(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes every waiting message from other instances into the queue (never blocks).
// Returns how many were taken.
int receivePosted(std::deque<MSG>& queue);
// The socket other instances post to, -1 without a session.
int channelDescriptor();

// A later instance that ends without having shown a dialog or box of its own (it found
// the icon shown, or another instance's Settings open) asks every other instance, as it
// leaves, to bring the dialog it shows to the front: a dialog that was iconified, or
// that hides behind other windows while the icon is hidden, is how the user reaches the
// program again. The request travels as a platform message (never a window's).
void noteDialogShown();
void noteDialogEnded();
constexpr std::uint32_t kFrontRequestMessage = 0x00010001;

// The bytes one posted message travels as, for tests that forge them.
struct WireMessage {
  char magic[4];  // "HLGX"
  std::uint16_t version;
  std::uint16_t window;
  std::uint32_t message;
  std::uint16_t wParam;
  std::uint16_t reserved;
  std::int32_t lParam;
};
static_assert(sizeof(WireMessage) == 20);
constexpr std::uint16_t kWireVersion = 1;
std::string channelPathOf(const std::string& directory, const std::string& token, long pid);
const std::string& token();

}  // namespace platform::session
