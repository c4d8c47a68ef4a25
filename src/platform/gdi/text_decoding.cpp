/*
 * Takes characters one by one from bytes that may mix UTF-8 and Latin-1. A sequence that passes
 * the checks gives its code point; otherwise the lead byte stands for itself and the index moves
 * by one, so a caller's loop always advances and needs no error path.
 */
#include "platform/gdi/text_decoding.h"

namespace platform {

// *index must be below count, since the lead byte is read unchecked. C3 A9 gives U+00E9 and moves
// by 2; a lone E9 at the end gives the same character and moves by 1.
char32_t nextCharacter(const char* text, int count, int* index) {
  auto byte = [&](int at) { return static_cast<unsigned char>(text[at]); };
  int start = *index;
  unsigned char lead = byte(start);
  int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
  if (lead < 0x80 || length == 1 || start + length > count) {
    *index = start + 1;
    return lead;
  }
  // Drops the length bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  char32_t value = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(start + i);
    if ((next & 0xC0) != 0x80) {
      *index = start + 1;
      return lead;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8: read the lead byte alone.
  bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    *index = start + 1;
    return lead;
  }
  *index = start + length;
  return value;
}

}  // namespace platform
