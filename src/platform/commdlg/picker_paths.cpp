/*
 * Turns typed text into an absolute path by string work: resolvePickerPath picks the base (root,
 * home or the directory given) and normalisePath reduces the joined result. The base must be
 * absolute, since normalisePath starts its output with "/" whatever it was given. Because ".."
 * removes the part before it as text, a symbolic link there is not followed.
 */
#include "platform/commdlg/picker_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {

std::string normalisePath(const std::string& absolutePath) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= absolutePath.size()) {
    std::size_t slash = absolutePath.find('/', at);
    if (slash == std::string::npos) slash = absolutePath.size();
    const std::string part = absolutePath.substr(at, slash - at);
    if (part == "..") {
      // At the root ".." has nothing to remove and is dropped, so "/../a/./b/" becomes "/a/b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return normalisePath(home);
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
    return normalisePath(entry->pw_dir);
  return "/";
}

std::string currentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return normalisePath(buffer);
}

std::string resolvePickerPath(const std::string& directory, const std::string& text) {
  if (text.empty()) return normalisePath(directory);
  if (text[0] == '/') return normalisePath(text);
  // Taking off just the tilde keeps the slash after it; "~x" is not matched here and stays a
  // relative name.
  if (text == "~" || text.rfind("~/", 0) == 0) return normalisePath(homeDirectory() + text.substr(1));
  return normalisePath(directory + "/" + text);
}

std::string parentDirectory(const std::string& absolutePath) {
  const std::string path = normalisePath(absolutePath);
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string lastPathPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
