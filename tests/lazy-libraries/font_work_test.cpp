// The font work the start runs ahead on a thread of its own: text drawn before the thread
// has done anything waits for it and comes out as it does without the work ahead; and
// without FreeType (a stand-in that exports nothing) the fonts are missing as when no
// font file exists: nothing is realized, text is left undrawn and the user is told once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/font_cache.h"
#include "platform/gdi/freetype_library.h"
#include "platform/gdi/gdi_test_support.h"
#include "platform/pixels/surface.h"
#include "stderr_capture.h"

namespace {

constexpr std::uint32_t kBackdrop = 0x123456;

platform::FontRequest iconRequest() {
  platform::FontRequest request;
  request.height = 11;
  request.weight = FW_NORMAL;
  std::strcpy(request.face, "ARIAL");
  return request;
}

// The icon's texts drawn with the icon's font, as pixels.
std::vector<std::uint32_t> drawIconTexts() {
  gdi_test::Canvas canvas(64, 48, kBackdrop);
  HFONT font = gdi_test::createIconFont();
  HGDIOBJ previous = SelectObject(canvas.dc, font);
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  SetBkColor(canvas.dc, RGB(0, 0, 0));
  const RECT box{0, 0, 64, 14};
  ExtTextOut(canvas.dc, 1, 1, ETO_OPAQUE, &box, "97%", 3, nullptr);
  ExtTextOut(canvas.dc, 1, 16, 0, nullptr, "976M 8.0G", 9, nullptr);
  ExtTextOut(canvas.dc, 1, 31, 0, nullptr, "12:34PM", 7, nullptr);
  SelectObject(canvas.dc, previous);
  DeleteObject(font);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < canvas.surface.deviceHeight(); ++y)
    for (int x = 0; x < canvas.surface.deviceWidth(); ++x) pixels.push_back(canvas.surface.pixel(x, y));
  return pixels;
}

// The same drawing in a child process that never starts the work ahead: the reference.
std::vector<std::uint32_t> drawnWithoutWorkAhead() {
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::vector<std::uint32_t> pixels = drawIconTexts();
    const char* bytes = reinterpret_cast<const char*>(pixels.data());
    std::size_t left = pixels.size() * sizeof pixels[0];
    while (left > 0) {
      ssize_t written = write(pipeEnds[1], bytes, left);
      if (written <= 0) _exit(1);
      bytes += written;
      left -= static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::vector<std::uint32_t> pixels;
  std::uint32_t pixel;
  while (read(pipeEnds[0], &pixel, sizeof pixel) == sizeof pixel) pixels.push_back(pixel);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reference drawing failed";
  return pixels;
}

std::atomic<bool> textAsked{false};
std::atomic<bool> workBegan{false};

// Holds the work back until the test has begun drawing, then a little longer.
void holdBackUntilTextIsAsked() {
  while (!textAsked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  workBegan = true;
}

bool mapped(const char* library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(library) != std::string::npos) return true;
  return false;
}

TEST(FontWorkAhead, TextDrawnBeforeTheWorkRanWaitsForItAndLooksTheSame) {
  ASSERT_FALSE(mapped("libfreetype")) << "FreeType was loaded before any font was asked for";
  const std::vector<std::uint32_t> reference = drawnWithoutWorkAhead();
  ASSERT_FALSE(reference.empty());

  ASSERT_TRUE(platform::startFontWork({iconRequest()}, &holdBackUntilTextIsAsked));
  EXPECT_TRUE(platform::fontWorkPending());
  textAsked = true;
  const std::vector<std::uint32_t> drawn = drawIconTexts();
  EXPECT_TRUE(workBegan) << "the text was drawn without waiting for the font work";
  EXPECT_FALSE(platform::fontWorkPending());
  EXPECT_TRUE(mapped("libfreetype"));
  ASSERT_EQ(drawn.size(), reference.size());
  int differing = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != reference[i];
  EXPECT_EQ(differing, 0) << "pixels differ from the drawing made without the work ahead";
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), 0xFFFF00u), 20)
      << "hardly any text ink: the comparison would prove nothing";
}

TEST(FontWorkAhead, WithoutFreeTypeNoFontIsRealizedAndTheUserIsToldOnce) {
  ASSERT_NE(std::getenv("LD_LIBRARY_PATH"), nullptr)
      << "run through ctest: it puts the FreeType stand-in on the library path";
  std::vector<std::uint32_t> drawn;
  const std::string errors = stderrOf([&] {
    ASSERT_TRUE(platform::startFontWork({iconRequest()}));
    for (int round = 0; round < 3; ++round) drawn = drawIconTexts();
    EXPECT_EQ(platform::realizeFont(iconRequest()), nullptr);
    EXPECT_EQ(CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "sans-serif"), 0u);
  });
  EXPECT_FALSE(platform::freetypeLibrary().usable);
  // Only the opaque box was painted; no glyph.
  for (std::uint32_t pixel : drawn) EXPECT_TRUE(pixel == kBackdrop || pixel == 0) << std::hex << pixel;
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0u), 0) << "the opaque box was not painted";
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("libfreetype.so.6"), std::string::npos) << errors;
  EXPECT_NE(errors.find("install libfreetype6"), std::string::npos) << errors;
}

}  // namespace
