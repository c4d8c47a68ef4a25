// A one-line description of the font configuration as it is on disk now: the
// modification times of the files and directories that change whenever fonts are added
// or removed or the configuration is edited (fontconfig's own caches are rewritten when
// it rescans a changed font directory), and the variables that point fontconfig
// elsewhere. Two equal stamps mean a match made under one still holds under the other.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The places fontconfig reads or writes for this user, from HOME and the XDG variables.
std::vector<std::string> fontConfigPlaces();

// The stamp of the given places, one field each: "PATH=MTIME" (nanoseconds), or just
// "missing" (a place that is not there adds nothing to the configuration wherever it
// would have been, so a fresh, empty XDG_CONFIG_HOME does not change the stamp), then
// "NAME=VALUE" for FONTCONFIG_FILE, FONTCONFIG_PATH and FONTCONFIG_SYSROOT when set.
// Fields may hold any byte a path may; the cache file escapes them.
std::vector<std::string> fontConfigStamp(const std::vector<std::string>& places);

}  // namespace platform
