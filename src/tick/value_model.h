// The readings of free memory and resources, the icon value model, and the short
// display form of memory figures.
//
// Memory figures are kilobytes in 32-bit signed words: the platform's byte count shifted
// right by 10, kept at INT32_MAX at most. Differences saturate instead of overflowing.
#pragma once

#include <cstdint>

// Free global memory in KB now.
std::int32_t ReadFreeMemoryKB();
// Free system resources in percent now, 0..100.
std::int16_t ReadFreeResourcesPct();

// The icon figures chosen by valueFromStartup and valueDifferential.
std::int32_t MemoryFigure();
std::int32_t ResourceFigure();

// a - b, kept within the 32-bit range.
std::int32_t SaturatingDifference(std::int32_t a, std::int32_t b);

// Short form of a memory figure in KB for the title, at most five characters and a
// sign. Figures of at most five digits (|kb| <= 99999) are written as they are; below
// 1000 MB in whole megabytes with "M" ("976M"); below 100 GB in gigabytes with one
// decimal ("32.5G"); beyond that in whole gigabytes ("2047G"). The sign is kept, the
// magnitude rounded down. Writes at most 8 bytes with the ending zero.
// Returns true when a unit letter was written.
bool FormatShortMemory(std::int32_t kb, char* buffer);

// The forms of the icon's figures fit their 28 x 13 boxes with their sign. At the icon's
// 11-pixel font (Liberation Sans: digits 6 px wide, "-" and "." 3, "M" 9, "G" 8, "T" 7,
// "%" 9) a text fits around its reference point when it is at most 27 px wide; the
// forms below are the widest that stay within that. The box also clips, as a last guard.
//
// Memory, in the first form that holds the figure (magnitudes rounded down, a decimal
// form never shows 0.0):
//   |kb| <= 9999                                    kilobytes      "9999", "-9999"
//   below 1000 MB (below 100 MB when negative)      whole MB + M   "976M", "-99M"
//   below 10 GB                                     GB.tenths + G  "9.9G", "-0.1G"
//   below 1000 GB (below 100 GB when negative)      whole GB + G   "999G", "-99G"
//   beyond (32-bit kilobytes end at 2 TB)           TB.tenths + T  "1.9T", "-2.0T"
// Writes at most 6 bytes with the ending zero.
void FormatIconMemory(std::int32_t kb, char* buffer);

// Resources, -100..100 percent: the figure and "%", except -100, which has no room for
// both its sign and the unit and is written "-100".
void FormatIconResources(std::int32_t percent, char* buffer);
