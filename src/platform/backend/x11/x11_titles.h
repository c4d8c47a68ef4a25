// Title text as it crosses the display: any bytes in, valid UTF-8 out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t kMaxTitleBytes = 4096;

// Cuts at the first NUL, replaces every ill-formed UTF-8 sequence with U+FFFD and keeps
// at most maxBytes bytes, cut on a character boundary.
std::string sanitizeTitle(std::string_view bytes, std::size_t maxBytes = kMaxTitleBytes);

}  // namespace platform
