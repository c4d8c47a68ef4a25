#include "platform/kernel/whole_characters.h"

#include <cstring>

namespace platform {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many bytes a character that starts with this byte takes.
std::size_t sequenceLength(char lead) {
  const unsigned char b = static_cast<unsigned char>(lead);
  if (b >= 0xF0 && b <= 0xF7) return 4;
  if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::size_t wholeCharacterLength(const char* text, std::size_t maxBytes) {
  // One byte past the room tells whether the cut splits a character.
  const std::size_t length = strnlen(text, maxBytes + 1);
  if (length <= maxBytes) return length;
  // The character that holds the first byte past the room starts at most 3 bytes back;
  // the cut goes before it only when it began inside the room.
  std::size_t start = maxBytes;
  while (start > 0 && maxBytes - start < 3 && isContinuation(text[start])) --start;
  if (start < maxBytes && start + sequenceLength(text[start]) > maxBytes) return start;
  return maxBytes;
}

}  // namespace platform
