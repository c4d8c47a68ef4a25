// The file picker's controls, for the runner and tests that drive it.
#pragma once

#include "platform/win16.h"

namespace platform {

constexpr int kPickerNameId = 1152;         // the name box
constexpr int kPickerFilesId = 1120;        // the files that match the filter
constexpr int kPickerDirectoriesId = 1121;  // "..", then the subdirectories
constexpr int kPickerDirectoryId = 1088;    // the directory shown
constexpr int kPickerFilterId = 1136;       // the filter's description

// The picker dialog open now (the innermost one), or 0.
HWND openFilePicker();

}  // namespace platform
