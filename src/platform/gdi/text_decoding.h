// How drawn text bytes become characters: a valid UTF-8 sequence is one character (window
// titles on this desktop are UTF-8); every other byte is taken as Latin-1, so the
// program's single-byte system-character-set texts draw as they always did.
#pragma once

namespace platform {

// The character starting at text[*index] (within count bytes); advances *index past it.
char32_t nextCharacter(const char* text, int count, int* index);

}  // namespace platform
