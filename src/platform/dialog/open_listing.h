// Keeps a modal call's record listed while the call runs: dialogs in the dialog
// manager's list, message boxes in theirs. Internal to src/platform/dialog.
#pragma once

#include <algorithm>
#include <vector>

namespace platform {

// Lists `entry` in `list` exactly while it lives, also when a scenario ends the program
// by unwinding through the modal call that holds it.
template <typename Entry>
class OpenListing {
 public:
  OpenListing(std::vector<Entry*>& list, Entry* entry) : list_(list), entry_(entry) {
    list_.push_back(entry_);
  }
  ~OpenListing() { list_.erase(std::remove(list_.begin(), list_.end(), entry_), list_.end()); }
  OpenListing(const OpenListing&) = delete;
  OpenListing& operator=(const OpenListing&) = delete;

 private:
  std::vector<Entry*>& list_;
  Entry* entry_;
};

}  // namespace platform
