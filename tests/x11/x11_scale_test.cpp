// The program on a high-density screen (run-x11-tests.sh with X11_TEST_DPI=192: the
// server at 192 dpi and Xft.dpi 192 in the desktop's resources). The icon window is twice
// its 48x52 in each direction and sits at twice its place; the figures are drawn in the
// face of twice the height, not as the small glyphs blown up; the icon's pixel art is
// the headless picture with every pixel a 2x2 square; the headless picture itself stays
// at 48x52. The pointer's positions reach the program in its own pixels, and a dialog is
// twice the size of the same dialog on the simulated desktop.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "x11_test_support.h"

extern char** environ;

namespace {

using x11test::run;

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (condition()) return true;
    usleep(20'000);
  }
  return condition();
}

// A picture's pixels as 0xRRGGBB, read through ImageMagick.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture readPicture(const std::string& path) {
  Picture picture;
  std::string size = run("identify -format '%w %h' " + path);
  if (std::sscanf(size.c_str(), "%d %d", &picture.width, &picture.height) != 2) return {};
  std::string raw = run("convert " + path + " -depth 8 rgb:- | od -An -v -tu1");
  std::vector<int> bytes;
  std::size_t pos = 0;
  while (pos < raw.size()) {
    char* end = nullptr;
    long value = std::strtol(raw.c_str() + pos, &end, 10);
    if (end == raw.c_str() + pos) break;
    bytes.push_back(static_cast<int>(value));
    pos = static_cast<std::size_t>(end - raw.c_str());
  }
  if (bytes.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) return {};
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    picture.pixels.push_back(static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]));
  }
  return picture;
}

struct Ink {
  int top = 1 << 30, bottom = -1, count = 0;
  int height() const { return bottom - top + 1; }
};

// The rows the ink of one colour spans in a band of rows.
Ink inkOf(const Picture& p, std::uint32_t colour, int fromRow, int toRow) {
  Ink ink;
  for (int y = fromRow; y < toRow && y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.at(x, y) != colour) continue;
      ++ink.count;
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// Aligned 2x2 blocks holding ink of the colour and something else: none in a picture
// that was blown up.
int mixedBlocks(const Picture& p, std::uint32_t colour) {
  int mixed = 0;
  for (int y = 0; y + 1 < p.height; y += 2) {
    for (int x = 0; x + 1 < p.width; x += 2) {
      int inked = (p.at(x, y) == colour) + (p.at(x + 1, y) == colour) + (p.at(x, y + 1) == colour) +
                  (p.at(x + 1, y + 1) == colour);
      if (inked != 0 && inked != 4) ++mixed;
    }
  }
  return mixed;
}

class ScaledDesktop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(run("xrdb -query").find("Xft.dpi:\t192"), std::string::npos)
        << "run by run-x11-tests.sh with X11_TEST_DPI=192";
    home_ = testing::TempDir() + "scale";
    mkdir(home_.c_str(), 0700);
    const char* sim = std::getenv("HORLOGIX_SIM");
    ASSERT_NE(sim, nullptr) << "HORLOGIX_SIM names the scenario runner";
    sim_ = sim;
    std::string error;
    pid_ = x11test::startProgramIn(home_, &error);
    ASSERT_GT(pid_, 0) << error;
    ASSERT_TRUE(waitFor([&] {
      icon_ = run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null | head -n1");
      return !icon_.empty();
    }));
  }

  void TearDown() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }

  std::string geometry() {
    std::string info = run("xwininfo -id " + icon_);
    auto field = [&](const std::string& name) {
      std::size_t at = info.find(name);
      return at == std::string::npos ? std::string("?") : std::to_string(std::atoi(info.c_str() + at + name.size()));
    };
    return field("Absolute upper-left X:") + "," + field("Absolute upper-left Y:") + " " +
           field("Width:") + "x" + field("Height:");
  }

  // The visible windows of ours other than the icon, newest last.
  std::vector<std::string> others() {
    std::vector<std::string> found;
    std::string list = run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null");
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find('\n', start);
      std::string id = list.substr(start, end - start);
      if (!id.empty() && id != icon_) found.push_back(id);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return found;
  }

  std::string home_, sim_, icon_;
  pid_t pid_ = 0;
};

TEST_F(ScaledDesktop, TheIconIsTwiceAsLargeWithItsFiguresInTheLargerFace) {
  // The default place (16, 704) and the 48x52 window, in device pixels.
  EXPECT_TRUE(waitFor([&] { return geometry() == "32,1408 96x104"; })) << geometry();
  usleep(1'500'000);  // a tick has painted the figures
  std::string shot = home_ + "/icon-x11.png";
  run("import -window " + icon_ + " " + shot);
  std::string script = home_ + "/icon.scn";
  std::string headless = home_ + "/icon-headless.png";
  std::ofstream(script) << "resources 97\nstart\ntick\npng " << headless << "\n";
  ASSERT_EQ(run(sim_ + " " + script), "0 passed, 0 failed");

  Picture large = readPicture(shot);
  Picture small = readPicture(headless);
  ASSERT_EQ(large.width, 96);
  ASSERT_EQ(large.height, 104);
  ASSERT_EQ(small.width, 48);
  ASSERT_EQ(small.height, 52);

  // The free resources figure (yellow, in the upper box): about twice as tall, and drawn
  // with the larger face's own pixels.
  constexpr std::uint32_t kYellow = 0xFFFF00;
  Ink big = inkOf(large, kYellow, 0, 36);
  Ink little = inkOf(small, kYellow, 0, 18);
  ASSERT_GT(little.count, 0);
  ASSERT_GT(big.count, 0);
  EXPECT_GE(big.height(), 2 * little.height() - 2) << big.height() << " vs " << little.height();
  EXPECT_LE(big.height(), 2 * little.height() + 2) << big.height() << " vs " << little.height();
  EXPECT_GT(mixedBlocks(large, kYellow), 0) << "the figure is the small glyphs blown up";

  // The icon's left frame (no figure reaches it): each pixel a 2x2 square of the headless one.
  for (int y = 0; y < 72; ++y) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(large.at(x, y), small.at(x / 2, y / 2)) << x << "," << y;
    }
  }
}

// The menu row "About Horlogix..." (the fifth, rows 20 pixels under a 3-pixel frame) is
// clicked at twice its place: read in device pixels the click would land below the menu.
TEST_F(ScaledDesktop, ClicksAreInTheProgramsPixelsAndDialogsAreTwiceTheirSize) {
  ASSERT_TRUE(waitFor([&] { return geometry() == "32,1408 96x104"; })) << geometry();
  run("xdotool mousemove 80 1440 click 3");
  std::string menu;
  ASSERT_TRUE(waitFor([&] {
    std::vector<std::string> shown = others();
    if (shown.empty()) return false;
    menu = shown.back();
    return true;
  }));
  usleep(300'000);
  std::string info = run("xwininfo -id " + menu);
  int menuX = std::atoi(info.c_str() + info.find("Absolute upper-left X:") + 22);
  int menuY = std::atoi(info.c_str() + info.find("Absolute upper-left Y:") + 22);
  run("xdotool mousemove " + std::to_string(menuX + 80) + " " + std::to_string(menuY + 2 * (3 + 4 * 20 + 10)) +
      " click 1");
  std::string about;
  ASSERT_TRUE(waitFor([&] {
    about = run("xdotool search --onlyvisible --name '^About...$' 2>/dev/null | head -n1");
    if (about.empty()) about = run("xdotool search --onlyvisible --name ' About...$' 2>/dev/null | head -n1");
    return !about.empty();
  })) << "the click did not reach the About row";

  std::string script = home_ + "/about.scn";
  std::string headless = home_ + "/about-headless.png";
  std::ofstream(script) << "start\nmenu \"&About Horlogix...\"\npng-dialog " << headless << "\n";
  ASSERT_EQ(run(sim_ + " " + script), "0 passed, 0 failed");
  // The simulated desktop's picture has a 4-pixel frame and a 20-pixel caption bar.
  std::string small = run("identify -format '%w %h' " + headless);
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(small.c_str(), "%d %d", &width, &height), 2) << small;
  std::string large = run("xwininfo -id " + about);
  int largeWidth = std::atoi(large.c_str() + large.find("Width:") + 6);
  int largeHeight = std::atoi(large.c_str() + large.find("Height:") + 7);
  EXPECT_EQ(largeWidth, 2 * (width - 8));
  EXPECT_EQ(largeHeight, 2 * (height - 28));
}

}  // namespace
