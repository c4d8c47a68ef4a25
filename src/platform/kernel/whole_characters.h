// Texts are UTF-8. A text copied into a buffer of fixed size is cut so that the buffer
// never ends inside a character: the cut moves back to the first byte of the character
// it would split. A text that already holds a broken character keeps it; only the cut
// itself is made clean.
#pragma once

#include <cstddef>

namespace platform {

// The length of text up to its ending zero, or less: at most maxBytes, and never
// ending inside a UTF-8 character that goes on past maxBytes.
std::size_t wholeCharacterLength(const char* text, std::size_t maxBytes);

}  // namespace platform
