#include "dialogs/middle_ellipsis.h"

#include <cstring>
#include <string>

namespace {

constexpr char kEllipsis[] = "...";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The longest prefix of at most n bytes that ends on a character boundary.
int HeadLength(const char* text, int length, int n) {
  if (n >= length) return length;
  while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n]))) --n;
  return n;
}

// The start of the longest suffix of at most n bytes that starts on a boundary.
int TailStart(const char* text, int length, int n) {
  int start = length - (n < length ? n : length);
  while (start < length && IsContinuation(static_cast<unsigned char>(text[start]))) ++start;
  return start;
}

void CopyOut(const std::string& text, char* out, int outSize) {
  if (outSize <= 0) return;
  const int n = static_cast<int>(text.size()) < outSize - 1 ? static_cast<int>(text.size())
                                                            : outSize - 1;
  std::memcpy(out, text.data(), static_cast<std::size_t>(n));
  out[n] = '\0';
}

std::string Shortened(const char* text, int length, int keep) {
  // The odd byte goes to the end, which holds the extension.
  const int head = HeadLength(text, length, keep / 2);
  const int tail = TailStart(text, length, (keep + 1) / 2);
  return std::string(text, static_cast<std::size_t>(head)) + kEllipsis + (text + tail);
}

}  // namespace

void ShortenInMiddle(const char* text, char* out, int outSize,
                     const std::function<bool(const char*, int)>& fits) {
  const int length = static_cast<int>(std::strlen(text));
  if (fits(text, length) && length < outSize) {
    CopyOut(text, out, outSize);
    return;
  }
  // Binary search on how many bytes of the text survive: fitting only shrinks as more
  // is kept, and the buffer bounds what can be kept at all.
  int low = 0;
  int high = length - 1;
  std::string best = kEllipsis;
  while (low <= high) {
    const int keep = (low + high) / 2;
    std::string candidate = Shortened(text, length, keep);
    if (static_cast<int>(candidate.size()) < outSize &&
        fits(candidate.c_str(), static_cast<int>(candidate.size()))) {
      best = std::move(candidate);
      low = keep + 1;
    } else {
      high = keep - 1;
    }
  }
  CopyOut(best, out, outSize);
}
