// Counts heap allocations of the benchmark process (a replaced global operator new), so
// a benchmark can report allocations per iteration.
#pragma once

long allocationCount();
