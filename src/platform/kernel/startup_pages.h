// Giving back the pages of code and read-only data that only start-up used.
//
// Start-up runs far more code than the once-a-second loop does (reading settings,
// creating windows, finding fonts), and every page of it it touched stays mapped into
// the process, counted in its resident and proportional memory, for as long as it runs.
// Once the program has settled, the mappings of files that hold no page of our own (every
// page still as the file has it: code, read-only data, fonts) are dropped from the
// process with madvise(MADV_DONTNEED). Nothing is lost: the next touch of such a page
// maps it again from the page cache, so the pages idle uses come back at its next tick
// and the others stay away. A mapping with any page of our own (written data, or
// read-only data that relocation wrote) is left alone, since dropping would lose it.
// The main stack's dead part, well below the frame in use, goes back too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct DroppedPages {
  std::size_t mappings = 0;  // mappings dropped
  std::size_t bytes = 0;     // resident bytes they held
  std::size_t stackBytes = 0;  // the dead part of the main stack given back
};

// Reads /proc/self/smaps and drops what is described above. Safe to call at any time;
// does nothing when smaps cannot be read. The steps added below run first.
DroppedPages dropStartupPages();

// Work to be done once the program has settled, just before its start-up pages go: what
// idle will need done now, while the code and data for it are still in memory, rather
// than later, which would bring them back (a part of the program adds its own). At most
// a few; a step added twice runs once.
void addSettleStep(void (*step)());

// The same over smaps text given (for a test): which mappings would be dropped, without
// dropping them when `apply` is false.
DroppedPages dropStartupPages(const char* smapsText, bool apply);
// ...with the stack in use down to `stackInUse`: the stack's dead part is counted (or
// dropped) too.
DroppedPages dropStartupPages(const char* smapsText, bool apply, std::uintptr_t stackInUse);

}  // namespace platform
