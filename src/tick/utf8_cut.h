// Where a text read with a byte limit is cut: at most limit - 1 bytes, and never inside
// a multi-byte UTF-8 character (the cut moves back to the character's first byte).
#pragma once

// The length in bytes of text once cut for the given limit (limit >= 1).
int Utf8CutLength(const char* text, int limit);

// True when text, cut for limit, equals readBack byte for byte.
bool EqualsAsReadBack(const char* text, const char* readBack, int limit);

// The length in bytes of text without a last character that a byte cut has left
// incomplete (text itself was already cut by a plain byte limit).
int Utf8CompleteLength(const char* text);

// The length in bytes of the first `characters` characters of text (all of it when it
// has no more). A character is a first byte and the continuation bytes after it.
int Utf8CharactersLength(const char* text, int characters);
