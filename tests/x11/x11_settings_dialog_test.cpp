// The Settings dialog of the real program on a real desktop (run-x11-tests.sh starts
// Xvfb and openbox): a click on the icon opens it, typing goes through the real
// keyboard, Tab moves from the hour to the minute field, Enter is "Set", and the window
// manager's close request is "Cancel". What the program did is read back from the
// settings file and with xdotool, never from inside the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x11_test_support.h"

extern char** environ;

namespace {

using x11test::run;

bool waitUntil(const std::function<bool()>& condition, int tries = 250) {
  for (int i = 0; i < tries; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SettingsDialogOnX11 : public testing::Test {
 protected:
  void SetUp() override {
    home_ = testing::TempDir() + "settings-dialog-home";
    mkdir(home_.c_str(), 0700);
    // The user's sounds are chosen, so the file buttons can be clicked.
    std::ofstream(iniPath()) << "[Sound]\nInternalSounds=No\n[Alarm]\nAlarmTime=07:30\n";
    std::string error;
    pid_ = x11test::startProgramIn(home_, &error);
    ASSERT_GT(pid_, 0) << error;
    ASSERT_TRUE(waitUntil([&] { return !(icon_ = run("xdotool search --onlyvisible --class '^Horlogix$' | head -n1")).empty(); }));
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(iniPath().c_str());
  }
  // A click on the middle of a control given in the template's dialog units; the scale
  // comes from the dialog's own size (212 x 224 units).
  void clickControl(const std::string& dialog, int x, int y, int cx, int cy) {
    const std::string size = run("xdotool getwindowgeometry " + dialog + " | sed -n 's/.*Geometry: //p'");
    const int width = std::stoi(size.substr(0, size.find('x')));
    const int height = std::stoi(size.substr(size.find('x') + 1));
    const int px = (x + cx / 2) * width / 212;
    const int py = (y + cy / 2) * height / 224;
    run("xdotool mousemove --window " + dialog + " " + std::to_string(px) + " " +
        std::to_string(py) + " click 1");
  }
  std::string iniPath() const { return home_ + "/horlogix.ini"; }
  std::string dialogWindow() const {
    return run("xdotool search --onlyvisible --name 'Settings\\.\\.\\.$' 2>/dev/null | head -n1");
  }
  // A left click in the middle of the icon, then the dialog shown and focused.
  std::string openByClick() {
    run("xdotool mousemove --window " + icon_ + " 20 16 click 1");
    std::string dialog;
    EXPECT_TRUE(waitUntil([&] { return !(dialog = dialogWindow()).empty(); }));
    EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow 2>/dev/null") == dialog; }));
    // Painted and its focus placed before it is shown; the keys go where the input focus is.
    EXPECT_TRUE(waitUntil([&] { return run("xdotool getwindowfocus 2>/dev/null") == dialog; }));
    return dialog;
  }
  bool iconShown() const {
    return !run("xdotool search --onlyvisible --class '^Horlogix$' 2>/dev/null").empty();
  }

  std::string home_;
  pid_t pid_ = 0;
  std::string icon_;
};

TEST_F(SettingsDialogOnX11, TypedTimeIsSetAndTheCloseButtonCancels) {
  std::string dialog = openByClick();
  ASSERT_FALSE(dialog.empty());
  EXPECT_EQ(run("xdotool search --onlyvisible --class '^Horlogix$' | wc -l"), "1")
      << "the icon is hidden while the dialog is open";

  // The hour field has the focus with its text selected; Tab selects the minute field.
  run("xdotool type --delay 60 15");
  run("xdotool key --delay 60 Tab");
  run("xdotool type --delay 60 30");
  run("xdotool key Return");
  EXPECT_TRUE(waitUntil([&] { return dialogWindow().empty(); }));
  EXPECT_TRUE(waitUntil([&] { return readFile(iniPath()).find("AlarmTime=15:30") != std::string::npos; }))
      << readFile(iniPath());
  EXPECT_TRUE(waitUntil([&] { return iconShown(); }));

  // The window manager's close request takes the Cancel way: nothing typed is kept.
  dialog = openByClick();
  ASSERT_FALSE(dialog.empty());
  run("xdotool type --delay 60 09");
  run("wmctrl -i -c " + dialog);
  EXPECT_TRUE(waitUntil([&] { return dialogWindow().empty(); }));
  EXPECT_TRUE(waitUntil([&] { return iconShown(); }));
  EXPECT_NE(readFile(iniPath()).find("AlarmTime=15:30"), std::string::npos) << readFile(iniPath());
  EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program still runs";
}

// The hourly file button opens the picker as a window of its own; the path typed there
// is stored by "Set".
TEST_F(SettingsDialogOnX11, PickedFileIsStoredBySet) {
  const std::string chime = home_ + "/chime.wav";
  std::ofstream(chime) << "RIFF";
  std::string dialog = openByClick();
  ASSERT_FALSE(dialog.empty());
  clickControl(dialog, 106, 122, 73, 12);  // the hourly file button
  std::string picker;
  ASSERT_TRUE(waitUntil([&] {
    return !(picker = run("xdotool search --onlyvisible --name 'Set Hourly Sound Filename$' | head -n1")).empty();
  }));
  EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow 2>/dev/null") == picker; }));
  EXPECT_TRUE(waitUntil([&] { return run("xdotool getwindowfocus 2>/dev/null") == picker; }));
  run("xdotool type --delay 20 '" + chime + "'");
  run("xdotool key Return");
  EXPECT_TRUE(waitUntil([&] { return run("xdotool search --onlyvisible --name 'Set Hourly Sound Filename$'").empty(); }));
  EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow 2>/dev/null") == dialog; }));
  clickControl(dialog, 140, 198, 35, 12);  // "Set"
  EXPECT_TRUE(waitUntil([&] { return dialogWindow().empty(); }));
  EXPECT_TRUE(waitUntil([&] { return readFile(iniPath()).find("HourlyWavFile=" + chime + "\n") != std::string::npos; }))
      << readFile(iniPath());
}

// A double click on a file of the picker's list chooses it, as OK would.
TEST_F(SettingsDialogOnX11, DoubleClickedFileIsChosen) {
  const std::string chime = home_ + "/chime.wav";
  std::ofstream(chime) << "RIFF";
  std::string dialog = openByClick();
  ASSERT_FALSE(dialog.empty());
  clickControl(dialog, 106, 122, 73, 12);  // the hourly file button
  std::string picker;
  ASSERT_TRUE(waitUntil([&] {
    return !(picker = run("xdotool search --onlyvisible --name 'Set Hourly Sound Filename$' | head -n1")).empty();
  }));
  EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow 2>/dev/null") == picker; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run("xdotool type --delay 20 '" + home_ + "'");  // lists the directory holding the file
  run("xdotool key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The first row of the file list (at 6, 32 in the picker's 318 x 132 units).
  const std::string size = run("xdotool getwindowgeometry " + picker + " | sed -n 's/.*Geometry: //p'");
  const int width = std::stoi(size.substr(0, size.find('x')));
  const int height = std::stoi(size.substr(size.find('x') + 1));
  run("xdotool mousemove --window " + picker + " " + std::to_string(40 * width / 318) + " " +
      std::to_string(36 * height / 132) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(waitUntil([&] { return run("xdotool search --onlyvisible --name 'Set Hourly Sound Filename$'").empty(); }))
      << "the picker is still open after the double click";
  EXPECT_TRUE(waitUntil([&] { return run("xdotool getactivewindow 2>/dev/null") == dialog; }));
  clickControl(dialog, 140, 198, 35, 12);  // "Set"
  EXPECT_TRUE(waitUntil([&] { return dialogWindow().empty(); }));
  EXPECT_TRUE(waitUntil([&] { return readFile(iniPath()).find("HourlyWavFile=" + chime + "\n") != std::string::npos; }))
      << readFile(iniPath());
}

// The dialog's pixels on the real desktop are the simulated desktop's: the window's
// contents are found, pixel for pixel, inside the runner's picture of the same dialog
// (which adds the frame and caption bar that the window manager draws here).
TEST_F(SettingsDialogOnX11, LooksAsOnTheSimulatedDesktop) {
  const char* sim = std::getenv("HORLOGIX_SIM");
  ASSERT_NE(sim, nullptr) << "HORLOGIX_SIM names the scenario runner";
  const std::string script = home_ + "/look.scn";
  const std::string headless = home_ + "/headless.png";
  const std::string real = home_ + "/real.png";
  std::ofstream(script) << "ini Sound InternalSounds No\nini Alarm AlarmTime 07:30\nstart\n"
                           "click-icon\npng-dialog " << headless << "\n";
  ASSERT_EQ(run(std::string(sim) + " " + script + " 2>&1"), "0 passed, 0 failed");
  std::string dialog = openByClick();
  ASSERT_FALSE(dialog.empty());
  run("xdotool mousemove 1000 760");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run("import -window " + dialog + " " + real);
  const std::string result =
      run("/usr/bin/compare -metric AE -subimage-search " + headless + " " + real + " null: 2>&1");
  EXPECT_EQ(result.substr(0, result.find(' ')), "0") << "differing pixels @ offset: " << result;
}

}  // namespace
