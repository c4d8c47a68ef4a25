// Profile writes made while the program handles one message go to the file together.
//
// The program saves its settings key by key. Written one by one, each write is atomic
// but the series is not: on a nearly full disk the first key of a first start reaches a
// new file and every later one fails, which leaves a file of one key. So while a window
// procedure runs (the outermost SendMessage, and every dispatch goes through it), the
// profile calls keep their writes, and they are carried out as one replacement of each
// file: when the procedure returns, and before anything could look at the file in
// between: a wait for input (a modal loop), a message to another instance, the end of the
// process. A read of a profile meanwhile sees them as written, from the file's text with
// the changes carried out in memory (written first, should other files' changes be kept
// too or the file be one that is not read whole). Outside a procedure a write goes to
// the file at once, unless a scope is open around the whole program (the desktop program
// opens one around WinMain, so that a second instance's save is one write too).
//
// A read or write that fails says so on stderr, one line naming the file and the reason,
// once for each file and reason in the process's life; the file itself is left as it was.
#pragma once

namespace platform {

// Brackets a window procedure's run; scopes nest, the outermost one writes.
class ProfileWriteScope {
 public:
  ProfileWriteScope();
  ~ProfileWriteScope();
  ProfileWriteScope(const ProfileWriteScope&) = delete;
  ProfileWriteScope& operator=(const ProfileWriteScope&) = delete;
};

// Writes every kept change now. True when every one reached its file.
bool flushProfileWrites();

}  // namespace platform
