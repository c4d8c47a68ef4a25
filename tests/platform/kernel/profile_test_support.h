// Shared pieces of the profile tests: a temporary directory, a guard that points the
// settings directory at it and back, an environment-variable guard and file helpers.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/kernel/settings_directory.h"

namespace profile_test {

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/horlogix-profile-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Points the settings directory at a directory for the guard's life.
class SettingsDirectoryGuard {
 public:
  explicit SettingsDirectoryGuard(const std::string& dir) { platform::setSettingsDirectory(dir); }
  SettingsDirectoryGuard(const SettingsDirectoryGuard&) = delete;
  SettingsDirectoryGuard& operator=(const SettingsDirectoryGuard&) = delete;
  ~SettingsDirectoryGuard() { platform::setSettingsDirectory(""); }
};

// Sets (or, with nullptr, unsets) an environment variable and puts it back afterwards.
class EnvironmentGuard {
 public:
  EnvironmentGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
  ~EnvironmentGuard() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline unsigned fileMode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace profile_test
