// See command_line.h.
// can be compared side by side.
#include "desktop/command_line.h"

#include <cstring>
#include <string>

#include "platform/kernel/settings_directory.h"

#ifndef HORLOGIX_VERSION
// Used when the build does not define the macro: --version then prints "horlogix unknown".
#define HORLOGIX_VERSION "unknown"
#endif

namespace desktop {
namespace {

// Negative, so it cannot be mistaken for the statuses 0 and 2 that end the program.
constexpr int kRun = -1;
constexpr int kUsageError = 2;

// Ends with its own newline, because both the help and the refusal print more text straight after
// it.
constexpr const char* kUsage = "usage: horlogix [--help | --version]\n";

// The text is a printf format: its two %s take the usage and the settings path in that order, and
// a literal percent sign must be written %%.
void printHelp(std::FILE* out) {
  // Resolved on each call, so the help names the path that applies here; an empty result is shown
  // as "not found".
  std::string settingsFile = platform::resolveProfilePath("horlogix.ini");
  std::fprintf(out,
               "%s"
               "\n"
               "A desktop clock and resource meter. Horlogix lives as a small icon on the\n"
               "desktop: once a second it paints the free system resources (\"%%\") and the\n"
               "free memory in KB over the icon and captions it with the time, puts the time,\n"
               "resources and memory in front of the active window's title, sounds an hourly\n"
               "chime and a daily alarm, and shows a reminder after the alarm.\n"
               "\n"
               "Options:\n"
               "  -h, --help     show this help and exit\n"
               "  --version      show the version and exit\n"
               "\n"
               "Settings are kept in $XDG_CONFIG_HOME/horlogix.ini, else\n"
               "~/.config/horlogix.ini (here: %s).\n"
               "The icon's menu (right click) opens the Settings dialog.\n"
               "With Panel=Yes in its [Icon] section the icon goes to the desktop panel's\n"
               "tray instead (StatusNotifierItem, else the X11 system tray); a click there\n"
               "opens Settings and the menu is the icon's.\n"
               "\n"
               "To quit: right click the icon and choose Close, or send the process SIGTERM.\n"
               "A second start while the icon is shown ends at once; while the icon is\n"
               "hidden it opens the Settings dialog of the running clock.\n",
               kUsage, settingsFile.empty() ? "not found" : settingsFile.c_str());
}

}  // namespace

int handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  // Also covers an argc of 0; argv[1] is read only after this check.
  if (argc <= 1) return kRun;
  const char* argument = argv[1];
  // Options match only when they stand alone: "--help --version" has argc 3, skips both tests and
  // ends with status 2.
  if (argc == 2 && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
    printHelp(out);
    return 0;
  }
  if (argc == 2 && std::strcmp(argument, "--version") == 0) {
    std::fprintf(out,
                 "horlogix %s\n"
                 "Copyright (c) 2026 The Horlogix developers\n"
                 "MIT License: free software, free to change and pass on; no warranty.\n"
                 "See /usr/share/doc/horlogix/copyright or the LICENSE file of the source.\n",
                 HORLOGIX_VERSION);
    return 0;
  }
  // The count is tested first, so a known option followed by another argument is not called
  // unknown. An empty argument does not start with '-' and gets the last message.
  if (argc > 2)
    std::fprintf(err, "horlogix: too many arguments\n");
  else if (argument[0] == '-')
    std::fprintf(err, "horlogix: unknown option '%s'\n", argument);
  else
    std::fprintf(err, "horlogix: takes no arguments, got '%s'\n", argument);
  std::fprintf(err, "%sTry 'horlogix --help' for more.\n", kUsage);
  return kUsageError;
}

}  // namespace desktop
