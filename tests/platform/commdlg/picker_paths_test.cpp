// What the picker makes of a typed path, and the file title it reports.
#include "platform/commdlg/picker_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win16.h"

namespace platform {
namespace {

// Compares typed text with the paths expected from it, then checks how a file's title is reported.
// HomeGuard sets HOME for as long as it lives and puts back the former value, or the absence of
// one, in its destructor, so the expansion of ~ does not depend on who runs the test.
class HomeGuard {
 public:
  explicit HomeGuard(const char* home) {
    const char* old = std::getenv("HOME");
    had_ = old != nullptr;
    // A string cannot be built from null, and the text is copied because setenv may invalidate
    // what getenv returned.
    if (had_) old_ = old;
    setenv("HOME", home, 1);
  }
  ~HomeGuard() {
    if (had_) {
      setenv("HOME", old_.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(PickerPaths, TypedTextAgainstTheDirectoryShown) {
  HomeGuard home("/home/ann");
  struct Case {
    const char* directory;
    const char* typed;
    const char* expected;
  };
  // In ./a/./b/../c.wav the single dots vanish and .. takes back b, leaving a/c.wav under /snd. At
  // / there is nothing to take back, so .. stays at /.
  const Case cases[] = {
      {"/snd", "ding.wav", "/snd/ding.wav"},
      {"/snd", "/etc/x.wav", "/etc/x.wav"},
      {"/snd", "../x.wav", "/x.wav"},
      {"/snd", "./a/./b/../c.wav", "/snd/a/c.wav"},
      {"/", "..", "/"},
      {"/", "ding.wav", "/ding.wav"},
      {"/snd", "~", "/home/ann"},
      {"/snd", "~/s/d.wav", "/home/ann/s/d.wav"},
      {"/snd", "~ann.wav", "/snd/~ann.wav"},  // only "~" alone or "~/" means home
      {"/snd", "//a//b/", "/a/b"},
      {"/snd", "", "/snd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolvePickerPath(c.directory, c.typed), c.expected) << c.directory << " + " << c.typed;
}

TEST(PickerPaths, ParentAndLastPart) {
  EXPECT_EQ(parentDirectory("/ding.wav"), "/");
  EXPECT_EQ(parentDirectory("/a/b"), "/a");
  EXPECT_EQ(parentDirectory("/"), "/");
  EXPECT_EQ(lastPathPart("/a/b.wav"), "b.wav");
  EXPECT_EQ(lastPathPart("b.wav"), "b.wav");
  // Nothing follows the last slash, so the last part is empty; GetFileTitle below answers -1 for
  // such a path.
  EXPECT_EQ(lastPathPart("/a/"), "");
}

TEST(FileTitle, NameWithoutDirectoryAndTheSizeNeeded) {
  char title[16];
  EXPECT_EQ(GetFileTitle("/snd/DING.WAV", title, sizeof title), 0);
  EXPECT_STREQ(title, "DING.WAV");
  EXPECT_EQ(GetFileTitle("DING.WAV", title, sizeof title), 0);
  EXPECT_STREQ(title, "DING.WAV");
  EXPECT_EQ(GetFileTitle("/ding.wav", title, sizeof title), 0);
  EXPECT_STREQ(title, "ding.wav");
  // A name longer than the buffer is not cut into another name: the size is reported.
  std::strcpy(title, "untouched");
  // The name has 20 characters, and the size reported counts the closing null: 21.
  EXPECT_EQ(GetFileTitle("/snd/a-very-long-name.wav", title, 13), 21);
  EXPECT_STREQ(title, "untouched");
  EXPECT_EQ(GetFileTitle("/snd/", title, sizeof title), -1);
  EXPECT_EQ(GetFileTitle("", title, sizeof title), -1);
}

}  // namespace
}  // namespace platform
