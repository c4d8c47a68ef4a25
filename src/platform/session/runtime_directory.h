// Where the instances of one user keep the files they share: $XDG_RUNTIME_DIR, or when
// it is unset a directory of the user's own under /tmp. Either must be a real directory
// (not a link), owned by the user and closed to everyone else; anything else is refused,
// since another user could then read the class words, forge messages or plant sockets.
#pragma once

#include <string>

namespace platform::session {

// The directory to use, made if it is the /tmp fallback and missing; empty with the
// reason in *error when it is refused.
std::string privateRuntimeDirectory(std::string* error);

// The same checks on a directory that exists: empty when it is fit, else the reason.
std::string runtimeDirectoryProblem(const std::string& path);

}  // namespace platform::session
