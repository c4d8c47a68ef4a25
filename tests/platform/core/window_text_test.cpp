// Titles are UTF-8; a read with a byte limit is cut on a character boundary. Other
// programs' windows are read and set through the desktop.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/desktop_fixture.h"
#include "platform/core/window_access.h"

namespace {

using testing_support::DesktopTest;

TEST_F(DesktopTest, ReadsAreCutOnCharacterBoundaries) {
  struct Case {
    std::string title;
    int limit;
    std::string expected;
  };
  // The limit counts the terminating zero: 6 leaves five bytes for "notes", and 1 leaves room for
  // the zero alone.
  const Case cases[] = {
      {"notes.txt", 99, "notes.txt"},
      {"notes.txt", 6, "notes"},
      {"notes.txt", 1, ""},
      {"caf\xC3\xA9", 5, "caf"},          // é would need bytes 4 and 5
      {"caf\xC3\xA9", 6, "caf\xC3\xA9"},
      {"a\xE2\x98\x95z", 3, "a"},         // ☕ is three bytes
      {"a\xE2\x98\x95z", 5, "a\xE2\x98\x95"},
      {"\xF0\x9F\x95\x90x", 4, ""},       // a four-byte clock face
      {"\xF0\x9F\x95\x90x", 6, "\xF0\x9F\x95\x90x"},
      {std::string(300, 'x'), 99, std::string(98, 'x')},
  };
  for (const Case& c : cases) {
    platform::NativeWindow native = desktop->addForeignWindow(c.title);
    HWND w = platform::handleForNative(native);
    char buffer[400];
    // The filler makes a missing terminator visible, since the string built from the buffer would
    // then run on into '#' characters.
    std::memset(buffer, '#', sizeof buffer);
    int length = GetWindowText(w, buffer, c.limit);
    EXPECT_EQ(std::string(buffer), c.expected) << c.title << " / " << c.limit;
    // The result is the length in bytes after the cut, without the terminating zero, so
    // "caf\xC3\xA9" read whole gives 5.
    EXPECT_EQ(length, static_cast<int>(c.expected.size()));
  }
}

TEST_F(DesktopTest, TitlesOfOwnAndForeignWindows) {
  HWND own = makeWindow("mine");
  platform::NativeWindow native = desktop->addForeignWindow("theirs");
  HWND foreign = platform::handleForNative(native);
  EXPECT_EQ(platform::handleForNative(native), foreign);  // one handle per window
  SetWindowText(foreign, "10:00 - theirs");
  EXPECT_EQ(desktop->title(native), "10:00 - theirs");
  SetWindowText(own, "10:00");
  char buffer[16];
  GetWindowText(own, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "10:00");
  // A window that is gone reads as empty, and setting its title does nothing.
  desktop->destroyForeign(native);
  // The handle value outlives its window, so every call that takes one has to cope with a window
  // that no longer exists. The null handle below reads as empty in the same way.
  EXPECT_EQ(GetWindowText(foreign, buffer, sizeof buffer), 0);
  SetWindowText(foreign, "x");
  EXPECT_FALSE(IsWindow(foreign));
  EXPECT_EQ(GetWindowText(0, buffer, sizeof buffer), 0);
}

TEST_F(DesktopTest, ShowingAnIconNeverActivatesIt) {
  HWND w = makeWindow();
  platform::NativeWindow editor = desktop->addForeignWindow("notes.txt");
  desktop->activate(editor);
  // SW_SHOW and SW_SHOWMINIMIZED would normally activate a window, so they are the telling cases.
  // The order matters too: SW_HIDE comes before the last two, and the checks after the loop see
  // the state that SW_SHOWMINIMIZED leaves.
  for (int command : {SW_SHOWMINNOACTIVE, SW_HIDE, SW_SHOW, SW_SHOWMINIMIZED}) {
    ShowWindow(w, command);
    EXPECT_EQ(desktop->activeWindow(), editor) << command;
  }
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(DesktopTest, PlacementAndTopmost) {
  HWND w = makeWindow();
  ShowWindow(w, SW_SHOWMINNOACTIVE);
  WINDOWPLACEMENT p;
  p.length = sizeof p;
  ASSERT_TRUE(GetWindowPlacement(w, &p));
  EXPECT_EQ(p.showCmd, SW_SHOWMINIMIZED);
  // The flag is what makes ptMinPosition count. showCmd keeps the SW_SHOWMINIMIZED just read, so
  // writing the structure back moves the icon without restoring the window.
  p.flags = WPF_SETMINPOSITION;
  // A negative x lies left of the screen's edge and must come back unchanged, not moved to 0.
  p.ptMinPosition = POINT{-20, 500};
  SetWindowPlacement(w, &p);
  WINDOWPLACEMENT q;
  GetWindowPlacement(w, &q);
  EXPECT_EQ(q.ptMinPosition.x, -20);
  EXPECT_EQ(q.ptMinPosition.y, 500);
  EXPECT_TRUE(IsIconic(w));
  platform::NativeWindow native = platform::nativeForHandle(w);
  // The desktop's own record must agree with what GetWindowPlacement reports, so the move really
  // reached the backend.
  EXPECT_EQ(desktop->state(native)->x, -20);
  // With both flags set, only the stacking changes and the four zeros are ignored.
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(desktop->state(native)->topmost);
  SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(desktop->state(native)->topmost);
  GetWindowPlacement(w, &q);
  EXPECT_EQ(q.ptMinPosition.x, -20);  // SWP_NOMOVE kept the place
}

}  // namespace
