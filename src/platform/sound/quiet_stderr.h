// Silences the process's stderr for a scope. Some codecs behind libsndfile (mpg123 for
// MPEG streams) print notes about damaged input straight to stderr, with no switch to
// turn them off; the program writes no log, so decoding runs inside one of these.
// The program has one thread, so nothing else loses output meanwhile.
#pragma once

namespace platform {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform
