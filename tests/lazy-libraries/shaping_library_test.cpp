// HarfBuzz and FriBidi are opened by the first text that needs them, not by Latin text;
// without them (stand-ins that export nothing) such text is still drawn, from the faces
// that have its characters, left to right, and the user is told once.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/fontconfig_library.h"
#include "platform/gdi/shaping_library.h"
#include "platform/gdi/text_shaping.h"
#include "platform/pixels/surface.h"
#include "platform/win16.h"
#include "stderr_capture.h"

namespace {

bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

void drawInDialogsAndThroughAContext(const std::string& text) {
  platform::Surface surface;
  surface.resize(300, 40, 0xFFFFFF);
  platform::Painter(surface, RECT{0, 0, 300, 40}).text(2, 2, text, 0);
  HDC dc = platform::openSurfaceDC(surface, RECT{0, 0, 300, 40});
  HGDIOBJ old = SelectObject(dc, platform::dialogFontHandle());
  ExtTextOut(dc, 2, 20, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, old);
  platform::closeSurfaceDC(dc);
}

TEST(ShapingLibraries, OpenedByTheFirstTextBeyondLatin) {
  drawInDialogsAndThroughAContext("Alarm 7:30 - Caf\xC3\xA9, na\xC3\xAFve \xE2\x80\x93 99%");
  EXPECT_FALSE(platform::shapingLibraryOpened());
  EXPECT_FALSE(mapped("libharfbuzz")) << "Latin text loaded HarfBuzz";
  EXPECT_FALSE(mapped("libfribidi")) << "Latin text loaded FriBidi";
  drawInDialogsAndThroughAContext("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");  // Hebrew
  EXPECT_TRUE(platform::shapingLibraryOpened());
  EXPECT_TRUE(platform::shapingLibrary().usable) << platform::shapingLibrary().error;
  EXPECT_TRUE(mapped("libharfbuzz"));
  EXPECT_TRUE(mapped("libfribidi"));
}

TEST(ShapingLibraries, WithoutThemTextIsDrawnUnshapedAndTheUserToldOnce) {
  ASSERT_NE(std::getenv("LD_LIBRARY_PATH"), nullptr)
      << "run through ctest: it puts the stand-ins on the library path";
  std::string errors = stderrOf([] {
    for (int round = 0; round < 3; ++round) drawInDialogsAndThroughAContext("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  });
  EXPECT_FALSE(platform::shapingLibrary().usable);
  EXPECT_EQ(errors.find("libharfbuzz0b"), errors.rfind("libharfbuzz0b")) << errors;
  EXPECT_NE(errors.find("install libharfbuzz0b and libfribidi0"), std::string::npos) << errors;
  // Still from the face that has Hebrew, not the box.
  platform::ShapedLine line;
  platform::shapeLine(*platform::dialogFont(), U"\u05E9\u05DC", &line);
  ASSERT_EQ(line.glyphs.size(), 2u);
  for (const platform::PlacedGlyph& g : line.glyphs) {
    EXPECT_NE(g.index, 0u);
    EXPECT_NE(g.font, platform::dialogFont());
  }
}

// Runs `body` in a child process of its own (fresh caches in memory); its exit status.
template <typename Body>
int inChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(ShapingLibraries, TheNextStartFindsTheFallbackFacesWithoutFontconfig) {
  char cache[] = "/tmp/horlogix-fallback-cache-XXXXXX";
  ASSERT_NE(mkdtemp(cache), nullptr);
  setenv("XDG_CACHE_HOME", cache, 1);
  const std::string text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // Hebrew, Arabic
  // The first start asks fontconfig (and stores what it said).
  EXPECT_EQ(inChild([&] {
              drawInDialogsAndThroughAContext(text);
              return platform::fontconfigLoads() > 0 ? 0 : 1;
            }),
            0);
  // The second draws the same text from the stored answers: fontconfig is never loaded.
  EXPECT_EQ(inChild([&] {
              drawInDialogsAndThroughAContext(text);
              if (platform::fontconfigLoads() != 0) return 2;
              if (mapped("libfontconfig")) return 3;
              platform::ShapedLine line;
              platform::shapeLine(*platform::dialogFont(), U"\u05E9", &line);
              return line.glyphs.size() == 1 && line.glyphs[0].index != 0 ? 0 : 4;
            }),
            0)
      << "2: fontconfig was asked, 3: it was loaded, 4: the Hebrew came out as a box";
  std::error_code removed;
  std::filesystem::remove_all(cache, removed);
  EXPECT_FALSE(removed) << "could not remove the test's cache " << cache << ": " << removed.message();
}

}  // namespace
