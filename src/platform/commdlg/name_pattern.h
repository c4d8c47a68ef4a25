// The picker's filter patterns: "*" and "?" wildcards, several patterns separated by
// ";", letter case ignored (ASCII), so "*.wav" lists DING.WAV as well as ding.wav.
#pragma once

#include <string>

namespace platform {

bool matchesPattern(const std::string& name, const std::string& patterns);
bool hasWildcard(const std::string& text);

}  // namespace platform
