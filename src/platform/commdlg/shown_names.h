// File names are bytes. The picker shows each name as text, lists them in the user's
// order, and keeps the bytes for choosing, storing and opening the file.
#pragma once

#include <string>
#include <vector>

namespace platform {

// A name as the picker shows it: its valid UTF-8 as it is, and U+FFFD for each byte that
// starts no character and for each control character (a line break shown in a list
// line would hide the rest of it).
std::string shownName(const std::string& bytes);

// Sorts names case-insensitively in the user's collation order (LC_COLLATE and LC_CTYPE
// of the environment, taken without changing the program's own locale): by strcoll of
// the shown names with their case folded, then by their bytes, so the order is total.
void sortNames(std::vector<std::string>& names);

// Whether a path can be a value of a profile (settings) file, where a line break ends it.
bool storableInProfile(const std::string& path);

}  // namespace platform
