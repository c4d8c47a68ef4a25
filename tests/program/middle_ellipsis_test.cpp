// File names too long for their button keep their start and their extension.
#include "dialogs/middle_ellipsis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A face that shows at most n bytes.
auto AtMost(int n) {
  return [n](const char*, int length) { return length <= n; };
}

std::string Shorten(const std::string& text, int room, int outSize = 64) {
  char out[64];
  ShortenInMiddle(text.c_str(), out, outSize, AtMost(room));
  return out;
}

TEST(MiddleEllipsis, ShortensOnlyWhatDoesNotFit) {
  EXPECT_EQ(Shorten("ding.wav", 12), "ding.wav");
  EXPECT_EQ(Shorten("ding.wav", 8), "ding.wav");
  EXPECT_EQ(Shorten("a-very-long-name.wav", 12), "a-ve...e.wav");
  EXPECT_EQ(Shorten("a-very-long-name.wav", 13), "a-ver...e.wav");
  EXPECT_EQ(Shorten("abcdef", 2), "...");  // nothing fits: the ellipsis alone
}

TEST(MiddleEllipsis, NeverCutsInsideACharacter) {
  const std::string e = "\xC3\xA9";  // two bytes
  const std::string name = e + e + e + e + e + e + ".wav";
  const std::string shown = Shorten(name, 10);
  EXPECT_LE(shown.size(), 10u);
  // Every byte sequence stays whole: no lone continuation byte after the cut points.
  for (std::size_t i = 0; i + 1 < shown.size(); ++i)
    if (static_cast<unsigned char>(shown[i]) == 0xC3) {
      EXPECT_EQ(static_cast<unsigned char>(shown[i + 1]), 0xA9);
    }
  EXPECT_NE(shown.find("..."), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 3), "wav");
}

TEST(MiddleEllipsis, StaysWithinTheBuffer) {
  EXPECT_EQ(Shorten("abcdefghij", 100, 8), "ab...ij");  // 7 bytes and the zero
}

}  // namespace
