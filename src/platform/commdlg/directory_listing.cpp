#include "platform/commdlg/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/commdlg/name_pattern.h"

namespace platform {
namespace {

// d_type saves a stat per entry; links and file systems that do not report it are
// asked with stat, which follows a link to what it names.
bool isDirectoryEntry(int directoryFd, const dirent* entry, bool* exists) {
  *exists = true;
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type == DT_REG) return false;
  struct stat info {};
  if (fstatat(directoryFd, entry->d_name, &info, 0) != 0) {
    *exists = false;  // a dangling link
    return false;
  }
  return S_ISDIR(info.st_mode);
}

}  // namespace

DirectoryListing listDirectory(const std::string& directory, const std::string& patterns) {
  DirectoryListing listing;
  DIR* handle = opendir(directory.c_str());
  if (handle == nullptr) {
    listing.error = errno != 0 ? errno : EIO;
    return listing;
  }
  const int fd = dirfd(handle);
  while (const dirent* entry = readdir(handle)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    bool exists = true;
    if (isDirectoryEntry(fd, entry, &exists)) {
      listing.directories.push_back(name);
    } else if (exists && matchesPattern(name, patterns)) {
      listing.files.push_back(name);
    }
  }
  closedir(handle);
  std::sort(listing.files.begin(), listing.files.end());
  std::sort(listing.directories.begin(), listing.directories.end());
  if (directory != "/") listing.directories.insert(listing.directories.begin(), "..");
  return listing;
}

}  // namespace platform
