// Profile files on disk: the parser of profile_parser.h run over a file.
//
// Reading streams the file through the scanner and never holds more than a chunk and
// one line's kept prefix. Writing is atomic: under an exclusive flock on the file's
// directory (so no lock file is left beside the settings), the old file is scanned, the
// edit planned, the new text streamed into a temporary file in the same directory,
// fsync'ed and renamed over the old one. A second instance or a crash therefore sees
// either the old or the new file, never a torn, empty or lost one; a write that fails at
// any step leaves the old file as it was and reports false with the reason (errno's
// text, or what is wrong with the file) in *problem; nothing is said on stderr here.
//
// The file as users keep it: a file the user may not write (mode 0444, say) is never
// replaced, the write fails as for an unwritable directory; a symbolic link is written
// through to its target, whose directory holds the temporary. A writer holds an flock
// on its temporary; the first read or write of a file in a process removes the
// temporaries ".NAME.XXXXXX" beside it that nobody holds, which killed writes left.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/profile_parser.h"

namespace platform {

// The whole value (bounded by kKeptLineBytes), "" for an empty value, nullopt when the
// file, the section or the key is missing or the file cannot be read.
// A file that is there but cannot be read (a FIFO, a directory, no permission) reads as
// missing, with the reason in *problem ("" for a file that is simply missing).
std::optional<std::string> readProfileValue(const std::string& path, const std::string& section,
                                            const std::string& key, std::string* problem = nullptr);

// The value as readProfileValue would give it once `changes` were written with
// writeProfileChanges: the changes are carried out on the file's text in memory, and the
// file is left as it is. False when that cannot be told without writing (a file too large
// to hold, one that cannot be read); *value is then untouched.
bool readProfileValueAfter(const std::string& path, const std::vector<ProfileChange>& changes,
                           const std::string& section, const std::string& key,
                           std::optional<std::string>* value);

// Carries out the change on the file at path, creating the file when needed (its
// directory must exist). A new file gets mode 0600; an existing one keeps its mode and
// must be writable by the user.
// A deletion that finds nothing to delete (not even the directory) leaves everything
// untouched and succeeds.
bool writeProfileChange(const std::string& path, const ProfileChange& change,
                        std::string* problem = nullptr);
// Several changes, in order, as one replacement of the file: either all of them reach
// the file or none does (a nearly full disk never keeps half of them). A file over 4 MB
// (no settings file of the program's) gets them one replacement each.
bool writeProfileChanges(const std::string& path, const std::vector<ProfileChange>& changes,
                         std::string* problem = nullptr);

}  // namespace platform
