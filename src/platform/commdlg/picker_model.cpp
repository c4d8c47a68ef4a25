#include "platform/commdlg/picker_model.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/commdlg/name_pattern.h"
#include "platform/commdlg/picker_paths.h"
#include "platform/commdlg/shown_names.h"

namespace platform {
namespace {

PickerOutcome message(std::string text) {
  PickerOutcome outcome;
  outcome.kind = PickerOutcome::Kind::Message;
  outcome.message = std::move(text);
  return outcome;
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// A starting directory that cannot be listed falls back to the working directory, so
// that the picker always opens on something the user can move on from.
PickerModel::PickerModel(const PickerRequest& request)
    : patterns_(request.patterns.empty() ? "*" : request.patterns),
      startName_(request.initialName),
      pathMustExist_(request.pathMustExist),
      fileMustExist_(request.fileMustExist) {
  const std::string cwd = currentDirectory();
  std::string start = resolvePickerPath(cwd, request.initialDirectory);
  if (show(start).kind == PickerOutcome::Kind::Message && start != cwd) show(cwd);
  if (directory_.empty()) {
    directory_ = cwd;  // not even the working directory can be read: empty lists
    listing_ = DirectoryListing{};
  }
}

PickerOutcome PickerModel::show(const std::string& directory) {
  DirectoryListing listing = listDirectory(directory, patterns_);
  if (listing.error != 0) {
    return message(shownName(directory) + "\nThis directory cannot be read: " +
                   std::strerror(listing.error) + ".");
  }
  directory_ = directory;
  listing_ = std::move(listing);
  return PickerOutcome{};
}

PickerOutcome PickerModel::openDirectory(const std::string& text) {
  return show(resolvePickerPath(directory_, text));
}

std::string PickerModel::nameBoxTextFor(const std::string& name) {
  boxName_ = name;
  boxShown_ = shownName(name);
  return boxShown_;
}

PickerOutcome PickerModel::confirm(const std::string& typed) {
  std::string text = typed;
  if (!boxShown_.empty() && typed == boxShown_) {
    text = boxName_;
  } else {
    // The shown name of exactly one listed file, typed or left as it was shown.
    const std::string* only = nullptr;
    int found = 0;
    for (const std::string& file : listing_.files) {
      if (file != typed && shownName(file) == typed) {
        only = &file;
        ++found;
      }
    }
    if (found == 1) text = *only;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  if (text.empty()) return PickerOutcome{};

  // A pattern in the name box becomes the filter, for the directory it names.
  const std::string last = lastPathPart(text);
  if (hasWildcard(last)) {
    const std::string where = text.substr(0, text.size() - last.size());
    const std::string directory = where.empty() ? directory_ : resolvePickerPath(directory_, where);
    const std::string oldPatterns = patterns_;
    patterns_ = last;
    PickerOutcome outcome = show(directory);
    if (outcome.kind == PickerOutcome::Kind::Message) patterns_ = oldPatterns;
    return outcome;
  }

  const std::string path = resolvePickerPath(directory_, text);
  if (isDirectory(path)) return show(path);
  const std::string parent = parentDirectory(path);
  if (pathMustExist_ && !isDirectory(parent))
    return message(shownName(text) + "\nPath does not exist.\nPlease verify the correct path was given.");
  if (fileMustExist_ && !exists(path))
    return message(shownName(lastPathPart(path)) +
                   "\nFile not found.\nPlease verify the correct file name was given.");
  // A pipe or device opened as a sound would hold the program until something writes.
  if (exists(path) && !isRegularFile(path))
    return message(shownName(lastPathPart(path)) + "\nThis is not a file that can be opened.");
  // The chosen path goes into the settings file, whose values end at a line break: a
  // name holding one would be stored as another (or no) path.
  if (!storableInProfile(path))
    return message(shownName(lastPathPart(path)) +
                   "\nThis file name cannot be stored in the settings file.");
  PickerOutcome outcome;
  outcome.kind = PickerOutcome::Kind::Chosen;
  outcome.path = path;
  return outcome;
}

}  // namespace platform
