// The PNG writer, checked by reading its files back with ImageMagick when it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gdi/png_writer.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST(PngWriter, ImageMagickReadsBackSizeAndPixels) {
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "no ImageMagick";
  // Wide enough that the image data needs more than one stored deflate block.
  platform::Surface surface;
  surface.resize(200, 120, 0x000000);
  surface.setPixel(0, 0, 0xFF0000);
  surface.setPixel(199, 119, 0x00FF00);
  surface.setPixel(150, 100, 0x123456);
  std::string path = (std::filesystem::temp_directory_path() / "horlogix-png-writer-test.png").string();
  ASSERT_TRUE(platform::writePng(surface, path));
  std::string info = run("/usr/bin/convert " + path +
                         " -format '%w %h %[hex:p{0,0}] %[hex:p{199,119}] %[hex:p{150,100}] "
                         "%[hex:p{1,0}]' info: 2>&1");
  EXPECT_EQ(info, "200 120 FF0000 00FF00 123456 000000");
  std::filesystem::remove(path);
}

TEST(PngWriter, RefusesEmptySurfacesAndUnwritablePaths) {
  platform::Surface empty;
  EXPECT_FALSE(platform::writePng(empty, "/tmp/horlogix-never-written.png"));
  platform::Surface surface;
  surface.resize(2, 2);
  EXPECT_FALSE(platform::writePng(surface, "/nonexistent-dir/x.png"));
}

}  // namespace
