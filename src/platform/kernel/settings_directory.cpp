// The settings directory: an override set by tests, or the XDG configuration directory.
#include "platform/kernel/settings_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex overrideMutex;
std::string overrideDirectory;

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void setSettingsDirectory(const std::string& dir) {
  std::lock_guard lock(overrideMutex);
  overrideDirectory = dir;
}

std::string settingsDirectory() {
  {
    std::lock_guard lock(overrideMutex);
    if (!overrideDirectory.empty()) return overrideDirectory;
  }
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  std::string home = homeDirectory();
  if (home.back() != '/') home += '/';
  return home + ".config";
}

std::string resolveProfilePath(const char* fileName) {
  if (!fileName || !*fileName) return {};
  if (std::strchr(fileName, '/')) return fileName;
  std::string dir = settingsDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + fileName;
}

bool ensureSettingsDirectory() {
  const std::string dir = settingsDirectory();
  if (isDirectory(dir)) return true;
  // Each missing component is made in turn, as mkdir -p does.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string prefix = dir.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return isDirectory(dir);
}

}  // namespace platform
