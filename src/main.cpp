// The program on the real desktop: opens the display, hands the platform its backend
// and the program's resources, joins the display's session (which tells whether an
// instance already runs there), and runs WinMain. A first instance first gives back the
// titles an instance that was killed left on other programs' windows. An end signal (a
// logout, Ctrl+C, a closed terminal) closes the main window as its menu's Close would,
// from inside the loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/command_line.h"
#include "desktop/wayland_notice.h"
#include "platform/backend/backend.h"
#include "platform/backend/x11/open_x11_backend.h"
#include "platform/dialog/largest_dialog.h"
#include "platform/gdi/font_cache.h"
#include "platform/kernel/profile_batch.h"
#include "platform/session/session.h"
#include "platform/win16.h"
#include "resources/program_resources.h"
#include "shell/shell.h"
#include "state/runtime_state.h"

extern char** environ;

namespace {

// The font the icon's figures and caption are drawn with (tick/icon_step.cpp), the one
// font the first picture needs.
platform::FontRequest iconFont() {
  platform::FontRequest request;
  request.height = 11;
  request.weight = FW_NORMAL;
  std::strcpy(request.face, "ARIAL");
  return request;
}

// The backend takes DESKTOP_STARTUP_ID out of the environment while the font work may
// still read it (FreeType and fontconfig look up their variables). Moved to the end
// first, its removal shifts no other entry under a reader's feet.
void moveToEnvironmentEnd(const char* name) {
  const std::size_t length = std::strlen(name);
  char** found = nullptr;
  char** entry = environ;
  for (; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') found = entry;
  }
  if (found == nullptr) return;
  char* moved = *found;
  for (char** next = found; next + 1 < entry; ++next) next[0] = next[1];
  entry[-1] = moved;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) a write then fails with EFBIG, which the settings
  // file reports like a full disk, instead of the signal ending the program mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  if (int status = desktop::handleCommandLine(argc, argv, stdout, stderr); status >= 0) return status;
  desktop::noteWaylandSession(stderr);
  // The icon's font is matched, opened and its figures rendered on a thread of its own
  // while this one opens the display and waits for the server's answers.
  moveToEnvironmentEnd("DESKTOP_STARTUP_ID");
  platform::FontWorkScope fontWork({iconFont()});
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
  // On a small high-density screen the factor is lowered until the largest dialog fits.
  platform::fitScaleToLargestDialog();
  // The X server itself tells whether this user's program already runs on it.
  std::string sessionProblem;
  HINSTANCE previousInstance = platform::session::join({}, &sessionProblem);
  if (!sessionProblem.empty()) std::fprintf(stderr, "horlogix: %s\n", sessionProblem.c_str());
  if (previousInstance == 0) platform::restoreTitlesLeftDecorated(platform::backend());
  // The panel is the first instance's: a later one only ends or opens Settings.
  if (previousInstance == 0) {
    char panel[10];
    GetPrivateProfileString("Icon", "Panel", "", panel, sizeof panel, "horlogix.ini");
    if (lstrcmp(panel, "Yes") == 0) platform::useIconPanel(platform::backend());
  }

  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  // Every series of settings writes reaches the file as one replacement, before the
  // program next waits or tells another instance (a read meanwhile sees it already): also
  // the series a second instance saves outside any window procedure.
  platform::ProfileWriteScope profileWrites;
  return WinMain(1, previousInstance, commandLine.data(), SW_SHOWNORMAL);
}
