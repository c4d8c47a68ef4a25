// What the file picker does with the user's actions, apart from any window: the
// directory shown, the filter, the listing, and what confirming a typed name leads to.
// The picker dialog (file_picker_dialog.cpp) shows this model and forwards its input.
#pragma once

#include <string>

#include "platform/commdlg/directory_listing.h"

namespace platform {

struct PickerRequest {
  std::string initialDirectory;  // empty: the working directory
  std::string initialName;       // the name box's text at the start
  std::string patterns;          // the filter's pattern, e.g. "*.wav"
  bool pathMustExist = false;
  bool fileMustExist = false;
};

// The result of confirming what the name box holds.
struct PickerOutcome {
  enum class Kind {
    Chosen,    // path is the file chosen; the picker ends
    Relisted,  // the name led to a directory or a new pattern; the lists changed
    Message,   // message is shown in a box and the picker stays open
  };
  Kind kind = Kind::Relisted;
  std::string path;
  std::string message;
};

class PickerModel {
 public:
  explicit PickerModel(const PickerRequest& request);

  const std::string& directory() const { return directory_; }
  const std::string& patterns() const { return patterns_; }
  const DirectoryListing& listing() const { return listing_; }
  // The name box's text when the picker starts.
  const std::string& startName() const { return startName_; }

  // Shows another directory: a name of the directory list ("..", a subdirectory) or a
  // typed path. A directory that cannot be read keeps the old one and gives a message.
  PickerOutcome openDirectory(const std::string& text);
  // The name box confirmed (OK, Enter, a double click on a file). The box holds text: a
  // name put there by nameBoxTextFor, or typed as the shown name of one listed file,
  // stands for that file's bytes.
  PickerOutcome confirm(const std::string& typed);
  // What the name box shows for a name (of the listing, or the start name), remembered so
  // that confirming that text chooses the name's own bytes.
  std::string nameBoxTextFor(const std::string& name);

 private:
  PickerOutcome show(const std::string& directory);

  std::string directory_;
  std::string patterns_;
  std::string startName_;
  bool pathMustExist_;
  bool fileMustExist_;
  DirectoryListing listing_;
  std::string boxShown_;  // the name box's text as nameBoxTextFor gave it, and its bytes
  std::string boxName_;
};

}  // namespace platform
