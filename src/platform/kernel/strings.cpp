// The string routines of the runtime the program relies on, on zero-ended byte strings.
// lstrcpyn cuts on a whole UTF-8 character.
#include <climits>
#include <cstring>

#include "platform/kernel/whole_characters.h"
#include "platform/win16.h"

// A null source counts as an empty text. The copy takes the ending zero along, and memmove lets
// source and destination overlap.
LPSTR lstrcpy(LPSTR destination, LPCSTR source) {
  if (destination == nullptr) return nullptr;
  if (source == nullptr) source = "";
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

// maxCount is the room in bytes with the ending zero counted, so at most maxCount - 1 bytes are
// text; with zero or less nothing is written. The three bytes of "aé" with maxCount 3 leave room
// for two, which would split the é, so "a" is stored.
LPSTR lstrcpyn(LPSTR destination, LPCSTR source, int maxCount) {
  if (destination == nullptr || maxCount <= 0) return destination;
  if (source == nullptr) source = "";
  std::size_t length =
      platform::wholeCharacterLength(source, static_cast<std::size_t>(maxCount - 1));
  std::memmove(destination, source, length);
  destination[length] = '\0';
  return destination;
}

// The length of source is taken before anything is written, so a text may be appended to itself.
// The caller provides room for both texts and the zero.
LPSTR lstrcat(LPSTR destination, LPCSTR source) {
  if (destination == nullptr) return nullptr;
  if (source == nullptr) source = "";
  std::size_t end = std::strlen(destination);
  std::memmove(destination + end, source, std::strlen(source) + 1);
  return destination;
}

int lstrlen(LPCSTR text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }

// Null compares as an empty text, and the result is brought to exactly -1, 0 or 1.
int lstrcmp(LPCSTR a, LPCSTR b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  int result = std::strcmp(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// The buffer is given without a size: with a 64-bit long the longest result, sign and zero
// included, takes 21 bytes.
LPSTR IntToStr(long value, LPSTR buffer) {
  if (buffer == nullptr) return nullptr;
  char digits[24];
  int count = 0;
  // Work on the magnitude as unsigned so the most negative number has no overflow.
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                      : static_cast<unsigned long>(value);
  // Digits come out last first and are copied backwards below. The body runs at least once, so 0
  // gives "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char* out = buffer;
  if (value < 0) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
  return buffer;
}

long StrToInt(LPCSTR text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
         *text == '\f') {
    ++text;
  }
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  unsigned long magnitude = 0;
  bool saturated = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Past this limit another digit could wrap the unsigned value. The remaining digits are then
    // passed over and the result is clipped to LONG_MAX or LONG_MIN.
    if (magnitude > (static_cast<unsigned long>(LONG_MAX) + 1) / 10) {
      saturated = true;
      continue;
    }
    magnitude = magnitude * 10 + static_cast<unsigned long>(*text - '0');
  }
  if (negative) {
    if (saturated || magnitude > static_cast<unsigned long>(LONG_MAX) + 1) return LONG_MIN;
    return magnitude == static_cast<unsigned long>(LONG_MAX) + 1
               ? LONG_MIN
               : -static_cast<long>(magnitude);
  }
  if (saturated || magnitude > static_cast<unsigned long>(LONG_MAX)) return LONG_MAX;
  return static_cast<long>(magnitude);
}
