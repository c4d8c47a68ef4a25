// PLACEHOLDER: the About box is not built yet. This placeholder shows nothing and
// returns at once.
#include "dialogs/about_sequence.h"

void RunAboutSequence(HWND owner) { (void)owner; }
