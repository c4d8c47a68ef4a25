// Profile files on disk: the parser of profile_parser.h run over a file.
//
// Reading streams the file through the scanner and never holds more than a chunk and
// one line's kept prefix. Writing is atomic: under an exclusive flock on the file's
// directory (so no lock file is left beside the settings), the old file is scanned, the
// edit planned, the new text streamed into a temporary file in the same directory,
// fsync'ed and renamed over the old one. A second instance or a crash therefore sees
// either the old or the new file, never a torn, empty or lost one; a write that fails at
// any step leaves the old file as it was and reports false, without a word on stderr.
//
// The file as users keep it: a file the user may not write (mode 0444, say) is never
// replaced, the write fails as for an unwritable directory; a symbolic link is written
// through to its target, whose directory holds the temporary. A writer holds an flock
// on its temporary; the first read or write of a file in a process removes the
// temporaries ".NAME.XXXXXX" beside it that nobody holds, which killed writes left.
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
// directory must exist). A new file gets mode 0600; an existing one keeps its mode and
// must be writable by the user.
// A deletion that finds nothing to delete (not even the directory) leaves everything
// untouched and succeeds.
bool writeProfileChange(const std::string& path, const ProfileChange& change);

}  // namespace platform
