// Shortening a text for a control too narrow for it: the start and the end stay, "..."
// stands in the middle, so a file's name keeps its extension and is never shown as
// another name that looks whole.
#pragma once

#include <functional>

// Writes text into out (outSize bytes) unchanged when fits(text, length) holds, else
// the longest "head...tail" that fits, head and tail as even as possible and never cut
// inside a UTF-8 character. With nothing fitting, out holds "..." (or as much of it as
// outSize allows).
void ShortenInMiddle(const char* text, char* out, int outSize,
                     const std::function<bool(const char*, int)>& fits);
