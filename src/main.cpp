// The program on the real desktop: opens the display, hands the platform its backend
// and the program's resources, tells whether an instance already runs on this display,
// and runs WinMain. A first instance first gives back the titles an instance that was
// killed left on other programs' windows. An end signal (a logout, Ctrl+C, a closed
// terminal) closes the main window as its menu's Close would, from inside the loop.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/command_line.h"
#include "desktop/wayland_notice.h"
#include "platform/backend/backend.h"
#include "platform/backend/x11/open_x11_backend.h"
#include "platform/win16.h"
#include "resources/program_resources.h"
#include "shell/shell.h"
#include "state/runtime_state.h"

namespace {

// A directory only this user can use: $XDG_RUNTIME_DIR, else /tmp/horlogix-<uid>, which
// must be ours, a real directory (not a link someone planted) and closed to others.
std::string privateRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (runtime != nullptr && *runtime == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
    return runtime;
  std::string fallback = "/tmp/horlogix-" + std::to_string(getuid());
  if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (lstat(fallback.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != getuid() || (info.st_mode & 077) != 0)
    return {};
  return fallback;
}

// ":0.0" and ":0" are the same desktop; anything odd in the name becomes '_'.
std::string lockNameForDisplay(const char* display) {
  std::string name = display != nullptr ? display : "";
  std::size_t colon = name.rfind(':');
  std::size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) name.erase(dot);
  for (char& c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == ':' || c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return "horlogix-" + name + ".lock";
}

// 1 when another live instance holds the display's lock. The first instance keeps the
// lock open for its whole life; the kernel drops it when the process ends, crash or not.
HINSTANCE detectPreviousInstance() {
  std::string directory = privateRuntimeDirectory();
  if (directory.empty()) {
    std::fprintf(stderr, "horlogix: no private runtime directory; not checking for another instance\n");
    return 0;
  }
  std::string path = directory + "/" + lockNameForDisplay(std::getenv("DISPLAY"));
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;  // held until exit
  close(fd);
  return errno == EWOULDBLOCK ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = desktop::handleCommandLine(argc, argv, stdout, stderr); status >= 0) return status;
  desktop::noteWaylandSession(stderr);
  std::string error;
  auto backend = platform::openX11Backend(&error, [] {
    if (IsWindow(state.mainWindow)) {
      PostMessage(state.mainWindow, WM_CLOSE, 0, 0);
    } else {
      PostQuitMessage(0);  // not started yet, or already closed: nothing to save
    }
  });
  if (!backend) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "horlogix: cannot open the display (DISPLAY=%s): %s. Start it inside an X "
                 "session.\n",
                 display != nullptr ? display : "", error.c_str());
    return 1;
  }
  platform::installBackend(std::move(backend));
  RegisterProgramResources();
  HINSTANCE previousInstance = detectPreviousInstance();
  if (previousInstance == 0) platform::restoreTitlesLeftDecorated(platform::backend());

  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(1, previousInstance, commandLine.data(), SW_SHOWNORMAL);
}
