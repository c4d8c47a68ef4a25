// The cut of a title read with a byte limit; see utf8_cut.h.
#include "tick/utf8_cut.h"

#include <cstring>

namespace {
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

int Utf8CutLength(const char* text, int limit) {
  const std::size_t length = std::strlen(text);
  if (limit <= 1) return 0;
  const std::size_t room = static_cast<std::size_t>(limit - 1);
  if (length <= room) return static_cast<int>(length);
  // text[cut] is the first byte left out. While it is a continuation byte its character would be
  // split, so the cut moves back to that character's first byte: "abé" with limit 4 goes from 3 to
  // 2.
  std::size_t cut = room;
  while (cut > 0 && IsContinuationByte(text[cut])) --cut;
  return static_cast<int>(cut);
}

bool EqualsAsReadBack(const char* text, const char* readBack, int limit) {
  const int cut = Utf8CutLength(text, limit);
  return static_cast<int>(std::strlen(readBack)) == cut &&
         std::memcmp(text, readBack, static_cast<std::size_t>(cut)) == 0;
}

int Utf8CompleteLength(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  int last = length;  // moves back to the first byte of the last character
  while (last > 0 && length - last < 4 && IsContinuationByte(text[last - 1])) --last;
  if (last == 0) return length;
  --last;
  const auto first = static_cast<unsigned char>(text[last]);
  // The first byte tells how many bytes the character needs: a text ending in E2 82 needs 3 but
  // has 2, so both are dropped.
  const int needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return length - last < needed ? last : length;
}

int Utf8CharactersLength(const char* text, int characters) {
  int at = 0;
  for (int n = 0; text[at] != '\0'; ++at) {
    // Only first bytes are counted, so the stop falls after the last wanted character's
    // continuation bytes.
    if (!IsContinuationByte(text[at]) && n++ == characters) break;
  }
  return at;
}
