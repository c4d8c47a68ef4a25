// What the picker lists for a directory: the files that match the filter and the
// subdirectories, each sorted by name in the user's order regardless of case
// (shown_names.h), ".." first among the directories except at "/". Names are the bytes
// the directory holds.
// Names starting with "." are hidden, and only regular files (or links to them) count as
// files. A directory that cannot be read gives its error.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DirectoryListing {
  int error = 0;  // errno of opening the directory, 0 when it was read
  std::vector<std::string> files;
  std::vector<std::string> directories;
};

DirectoryListing listDirectory(const std::string& directory, const std::string& patterns);

}  // namespace platform
