#include "platform/commdlg/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/commdlg/name_pattern.h"
#include "platform/commdlg/shown_names.h"

namespace platform {
namespace {

enum class EntryKind { Directory, File, Other };

// d_type saves a stat per entry; links and file systems that do not report it are
// asked with stat, which follows a link to what it names. Only directories and regular
// files are listed: a pipe, socket or device named like a sound file would hang or
// fail whoever opens it, and a dangling link names nothing.
EntryKind kindOf(int directoryFd, const dirent* entry) {
  if (entry->d_type == DT_DIR) return EntryKind::Directory;
  if (entry->d_type == DT_REG) return EntryKind::File;
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return EntryKind::Other;
  struct stat info {};
  if (fstatat(directoryFd, entry->d_name, &info, 0) != 0) return EntryKind::Other;
  if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
  return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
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
    const EntryKind kind = kindOf(fd, entry);
    if (kind == EntryKind::Directory) {
      listing.directories.push_back(name);
    } else if (kind == EntryKind::File && matchesPattern(name, patterns)) {
      listing.files.push_back(name);
    }
  }
  closedir(handle);
  sortNames(listing.files);
  sortNames(listing.directories);
  if (directory != "/") listing.directories.insert(listing.directories.begin(), "..");
  return listing;
}

}  // namespace platform
