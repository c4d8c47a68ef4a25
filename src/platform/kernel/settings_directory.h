// Where profile files lie. A bare file name ("horlogix.ini") means the file of that
// name in the settings directory: $XDG_CONFIG_HOME when it is set to an absolute path,
// else $HOME/.config. Tests and the scenario runner point it elsewhere with
// setSettingsDirectory. A name holding a '/' is used as given.
#pragma once

#include <string>

namespace platform {

// "" goes back to the default.
void setSettingsDirectory(const std::string& dir);
std::string settingsDirectory();
// The path the profile calls and OpenFile use for fileName; "" for a null or empty name.
std::string resolveProfilePath(const char* fileName);
// Creates the settings directory (and missing parents) with mode 0700; true when it
// exists afterwards.
bool ensureSettingsDirectory();

}  // namespace platform
