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

// Short form of a memory figure in KB, for the icon and the title, at most five
// characters and a sign, so that it stays readable in the icon's 28-pixel box. Figures of
// at most five digits (|kb| <= 99999) are written as they are; below 1000 MB in whole
// megabytes with "M" ("976M"); below 100 GB in gigabytes with one decimal ("32.5G");
// beyond that in whole gigabytes ("2047G"). The sign is kept, the magnitude rounded
// down. Writes at most 8 bytes with the ending zero.
// Returns true when a unit letter was written.
bool FormatShortMemory(std::int32_t kb, char* buffer);
