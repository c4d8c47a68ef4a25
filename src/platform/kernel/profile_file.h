// Profile files on disk: the parser of profile_parser.h run over a file.
//
// Reading streams the file through the scanner and never holds more than a chunk and
// one line's kept prefix. Writing is atomic: under an exclusive flock on the file's
// directory (so no lock file is left beside the settings), the old file is scanned, the
// edit planned, the new text streamed into a temporary file in the same directory,
// fsync'ed and renamed over the old one. A second instance or a crash therefore sees
// either the old or the new file, never a torn, empty or lost one; a write that fails at
// any step leaves the old file as it was and reports false, without a word on stderr.
#pragma once

#include <optional>
#include <string>

#include "platform/kernel/profile_parser.h"

namespace platform {

// The whole value (bounded by kKeptLineBytes), "" for an empty value, nullopt when the
// file, the section or the key is missing or the file cannot be read.
std::optional<std::string> readProfileValue(const std::string& path, const std::string& section,
                                            const std::string& key);

// Carries out the change on the file at path, creating the file when needed (its
// directory must exist). A new file gets mode 0600; an existing one keeps its mode.
// A deletion that finds nothing to delete (not even the directory) leaves everything
// untouched and succeeds.
bool writeProfileChange(const std::string& path, const ProfileChange& change);

}  // namespace platform
