// The desktop program's own options, read before the display is opened: --help/-h and
// --version answer and end the program; anything else is refused with the usage. With no
// argument the program simply runs.
#pragma once

#include <cstdio>

namespace desktop {

// The exit status when the program must end now (help, version, a bad argument), or -1
// when it should run. Answers go to out, complaints and the usage to err.
int handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace desktop
