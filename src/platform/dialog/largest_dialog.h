// The size of the largest dialog among the resources, for fitting the screen's scale.
#pragma once

namespace platform {

// Client width and height in the program's pixels, at the nominal dialog units (a unit
// is 2 pixels each way); 0 x 0 without dialogs.
void largestDialogSize(int* width, int* height);
// Tells the backend, before the first window, so that the largest dialog fits.
void fitScaleToLargestDialog();

}  // namespace platform
