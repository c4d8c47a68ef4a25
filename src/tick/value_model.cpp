// Readings and the icon value model; see value_model.h.
#include "tick/value_model.h"

#include <cstdint>

#include "platform/win16.h"
#include "state/runtime_state.h"
#include "state/settings.h"

std::int32_t ReadFreeMemoryKB() {
  // Bytes become kilobytes in 64 bits; from 2 TB up the count no longer fits the signed 32-bit
  // field and is held at INT32_MAX.
  const std::uint64_t kb = GetFreeSpace(0) >> 10;
  return kb > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(kb);
}

std::int16_t ReadFreeResourcesPct() {
  const UINT percent = GetFreeSystemResources(GFSR_SYSTEMRESOURCES);
  return static_cast<std::int16_t>(percent > 100 ? 100 : percent);
}

std::int32_t SaturatingDifference(std::int32_t a, std::int32_t b) {
  // Subtracted in 64 bits, because two 32-bit readings of opposite sign can differ by more than 32
  // bits hold.
  const std::int64_t difference = static_cast<std::int64_t>(a) - b;
  if (difference > INT32_MAX) return INT32_MAX;
  if (difference < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(difference);
}

std::int32_t MemoryFigure() {
  if (settings.valueDifferential == 0) return state.memNowKB;
  // RunTick overwrites memPrevKB only after its last step, so during the icon step it still holds
  // the reading of the tick before.
  return SaturatingDifference(state.memNowKB,
                              settings.valueFromStartup == 0 ? state.memPrevKB : state.memBaseKB);
}

std::int32_t ResourceFigure() {
  if (settings.valueDifferential == 0) return state.resNowPct;
  const std::int16_t other = settings.valueFromStartup == 0 ? state.resPrevPct : state.resBasePct;
  return static_cast<std::int16_t>(state.resNowPct - other);
}

// The result tells ComposeTitle whether a unit letter is already in the buffer; on false it adds
// the "k" itself.
bool FormatShortMemory(std::int32_t kb, char* buffer) {
  constexpr std::int64_t kKBPerMB = 1024;
  constexpr std::int64_t kKBPerGB = 1024 * 1024;
  // Widened before the negation, since -INT32_MIN does not fit in 32 bits.
  const std::int64_t magnitude = kb < 0 ? -static_cast<std::int64_t>(kb) : kb;
  char* out = buffer;
  if (kb < 0) *out++ = '-';
  if (magnitude <= 99999) {
    IntToStr(static_cast<long>(magnitude), out);
    return false;
  }
  // 100000 KB is the first figure to get a letter: 100000 / 1024 gives "97M".
  if (magnitude < 1000 * kKBPerMB) {
    IntToStr(static_cast<long>(magnitude / kKBPerMB), out);
    lstrcat(out, "M");
  } else if (magnitude < 100 * kKBPerGB) {
    // Tenths of a gigabyte, rounded down: "32.5G".
    const std::int64_t tenths = magnitude * 10 / kKBPerGB;
    // For 34078720 KB tenths is 325: 325 / 10 gives "32" and 325 % 10 gives "5", together "32.5G".
    IntToStr(static_cast<long>(tenths / 10), out);
    char digit[2] = {static_cast<char>('0' + tenths % 10), '\0'};
    lstrcat(out, ".");
    lstrcat(out, digit);
    lstrcat(out, "G");
  } else {
    IntToStr(static_cast<long>(magnitude / kKBPerGB), out);
    lstrcat(out, "G");
  }
  return true;
}

namespace {

// Whole units and tenths of magnitude / unit, with at least one tenth.
void AppendTenths(std::int64_t magnitude, std::int64_t unit, const char* letter, char* out) {
  std::int64_t tenths = magnitude * 10 / unit;
  // A negative figure leaves the whole units early, so it can be under a tenth of the next unit:
  // -102400 KB (100 MB) gives 0 tenths, and is shown as "-0.1G" rather than "-0.0G".
  if (tenths < 1) tenths = 1;
  IntToStr(static_cast<long>(tenths / 10), out);
  char digit[3] = {'.', static_cast<char>('0' + tenths % 10), '\0'};
  lstrcat(out, digit);
  lstrcat(out, letter);
}

void AppendWhole(std::int64_t magnitude, std::int64_t unit, const char* letter, char* out) {
  IntToStr(static_cast<long>(magnitude / unit), out);
  lstrcat(out, letter);
}

}  // namespace

// Each limit is where the form before it would grow too wide, so the order of the tests matters.
// Without a sign the text has at most four characters ("9999", "999M", "9.9G"), with one at most
// five ("-9999", "-9.9G").
void FormatIconMemory(std::int32_t kb, char* buffer) {
  constexpr std::int64_t kKBPerMB = 1024;
  constexpr std::int64_t kKBPerGB = 1024 * kKBPerMB;
  constexpr std::int64_t kKBPerTB = 1024 * kKBPerGB;
  const bool negative = kb < 0;
  const std::int64_t magnitude = negative ? -static_cast<std::int64_t>(kb) : kb;
  // The sign takes the room of one digit of the whole units.
  const std::int64_t wholeLimit = negative ? 100 : 1000;
  char* out = buffer;
  if (negative) *out++ = '-';
  if (magnitude <= 9999) {
    IntToStr(static_cast<long>(magnitude), out);
  } else if (magnitude < wholeLimit * kKBPerMB) {
    AppendWhole(magnitude, kKBPerMB, "M", out);
  } else if (magnitude < 10 * kKBPerGB) {
    AppendTenths(magnitude, kKBPerGB, "G", out);
  } else if (magnitude < wholeLimit * kKBPerGB) {
    AppendWhole(magnitude, kKBPerGB, "G", out);
  } else {
    AppendTenths(magnitude, kKBPerTB, "T", out);
  }
}

void FormatIconResources(std::int32_t percent, char* buffer) {
  IntToStr(static_cast<long>(percent), buffer);
  // At -100 the percent sign is left off, so figures from -100 to 100 take at most four
  // characters: "100%", "-99%", "-100".
  if (percent > -100) lstrcat(buffer, "%");
}
