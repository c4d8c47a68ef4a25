/*
 * Picks one candidate path, from the environment or under /tmp, and returns it only once the
 * shared check finds no problem. An empty string means success from the check but refusal from the
 * picker.
 */
#include "platform/session/runtime_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::session {

std::string runtimeDirectoryProblem(const std::string& path) {
  struct stat info {};
  // lstat looks at the path itself; stat would follow a link, and the next test could never see
  // one.
  if (lstat(path.c_str(), &info) != 0) return path + " cannot be read: " + std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return path + " is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return path + " is not a directory";
  if (info.st_uid != getuid()) {
    return path + " belongs to user " + std::to_string(info.st_uid) + ", not to user " +
           std::to_string(getuid());
  }
  // One group or other bit is enough to refuse: 0750 leaves 050, while 0700 leaves 0.
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
    return path + " is open to other users (mode " + mode + ")";
  }
  return {};
}

std::string privateRuntimeDirectory(std::string* error) {
  std::string path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') {
    path = runtime;
    if (path[0] != '/') {
      *error = "XDG_RUNTIME_DIR (" + path + ") is not an absolute path";
      return {};
    }
  } else {
    path = "/tmp/horlogix-" + std::to_string(getuid());
    // EEXIST passes whatever holds the name, even a link or another user's directory, because the
    // check below decides.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make " + path + ": " + std::strerror(errno);
      return {};
    }
  }
  std::string problem = runtimeDirectoryProblem(path);
  if (!problem.empty()) {
    *error = problem;
    return {};
  }
  return path;
}

}  // namespace platform::session
