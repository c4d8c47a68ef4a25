// Paths as the file picker understands what the user types: absolute, relative to the
// directory shown, or starting with "~" for the home directory. Results are normalised
// ("." and ".." taken out, no doubled or trailing "/"), without touching the disk.
#pragma once

#include <string>

namespace platform {

// Where text leads from directory (itself absolute and normalised).
std::string resolvePickerPath(const std::string& directory, const std::string& text);
std::string normalisePath(const std::string& absolutePath);
// "/" for "/x", "/a" for "/a/b".
std::string parentDirectory(const std::string& absolutePath);
// The last part of a path; empty for "/" and for a path ending in "/".
std::string lastPathPart(const std::string& path);
// The user's home directory: $HOME, else the password database, else "/".
std::string homeDirectory();
// The current working directory, "/" when it cannot be read.
std::string currentDirectory();

}  // namespace platform
