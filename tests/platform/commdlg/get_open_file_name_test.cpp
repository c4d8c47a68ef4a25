// GetOpenFileName as a dialog: what it hands back in the caller's record, a path too
// long for the caller's buffer, and moving into a directory from the directory list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/commdlg/file_picker.h"
#include "platform/core/window_access.h"
#include "platform/dialog/dialog_fixture.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/dialog/message_boxes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DialogTest;

// Drives GetOpenFileName through its windows. The call does not return until the dialog ends, so
// pick installs an input hook that runs one scripted step per idle wait, inside the dialog's own
// message loop. Steps copy what they see into locals of the test, because the controls are gone
// when the call returns. The request points into the fixture's own buffers, and the tests check
// those afterwards.
class FilePickerTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    char pattern[] = "/tmp/horlogix-ofn-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "sub");
    std::ofstream(root_ / "ding.wav") << "x";
    std::ofstream(root_ / "sub" / "low.WAV") << "x";
    std::ofstream(root_ / "sub" / "notes.txt") << "x";
    std::strcpy(file_, "ding.wav");
    // Held as a member because the request keeps only a pointer to its characters.
    directory_ = root_.string();
    request_.lStructSize = sizeof request_;
    // A label and its pattern, each ended by a null; the literal's own closing null adds the empty
    // string that ends the list.
    request_.lpstrFilter = "Sound Files(*.WAV)\0*.wav\0";
    request_.nFilterIndex = 1;
    request_.lpstrFile = file_;
    request_.nMaxFile = sizeof file_;
    request_.lpstrFileTitle = title_;
    request_.nMaxFileTitle = sizeof title_;
    request_.lpstrInitialDir = directory_.c_str();
    request_.lpstrTitle = "Pick";
    request_.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    DialogTest::TearDown();
  }

  // Runs the picker; each step runs at one idle wait with the picker's window (or 0).
  BOOL pick(std::vector<std::function<void(HWND)>> steps) {
    std::size_t next = 0;
    desktop->setInputHook([&] {
      HWND picker = platform::openFilePicker();
      // The index moves on before the step runs, so a step that itself leads to another wait is
      // followed by the next one, not repeated.
      if (next < steps.size()) {
        steps[next++](picker);
      } else if (picker != 0) {
        // Out of steps with the dialog still up: end it, so that a failing test does not hang.
        EndDialog(picker, 0);
      }
      // An empty message gives the loop something to fetch, after which it goes idle again and
      // calls the hook for the next step.
      PostMessage(picker, WM_NULL, 0, 0);
    });
    return GetOpenFileName(&request_);
  }

  fs::path root_;
  std::string directory_;
  char file_[4096] = {};
  char title_[256] = {};
  OPENFILENAME request_{};
};

TEST_F(FilePickerTest, ChosenFileFillsTheCallersRecord) {
  std::string caption, filter, shownName;
  ASSERT_TRUE(pick({[&](HWND picker) {
    caption = platform::windowTitle(picker);
    filter = text(picker, platform::kPickerFilterId);
    shownName = text(picker, platform::kPickerNameId);
    press(picker, VK_RETURN);
  }}));
  EXPECT_EQ(caption, "Pick");
  EXPECT_EQ(filter, "Sound Files(*.WAV)");
  EXPECT_EQ(shownName, "ding.wav");
  const std::string path = directory_ + "/ding.wav";
  EXPECT_STREQ(file_, path.c_str());
  EXPECT_STREQ(title_, "ding.wav");
  EXPECT_EQ(request_.nFileOffset, directory_.size() + 1);
  // For a 24 character directory the path has 33: the name begins at 25 and the extension, after
  // its dot, at 30.
  EXPECT_EQ(request_.nFileExtension, path.size() - 3);
}

TEST_F(FilePickerTest, APathTooLongForTheCallerIsRefusedNotCut) {
  // Room for the 8 letters of ding.wav and a null, but not for the full path.
  request_.nMaxFile = 12;
  std::string box;
  EXPECT_FALSE(pick({
      [&](HWND picker) { press(picker, VK_RETURN); },
      [&](HWND) {
        ASSERT_EQ(platform::openMessageBoxes().size(), 1u);
        box = platform::openMessageBoxes().back().text;
        PostMessage(platform::openMessageBoxes().back().window, WM_COMMAND, IDOK, 0);
      },
      [&](HWND picker) { click(picker, IDCANCEL); },
  }));
  EXPECT_NE(box.find("too long"), std::string::npos) << box;
  EXPECT_STREQ(file_, "ding.wav");
}

TEST_F(FilePickerTest, EnterOnTheDirectoryListMovesIntoTheSelectedDirectory) {
  int files = -1;
  std::string name;
  EXPECT_FALSE(pick({
      [&](HWND picker) {
        HWND list = GetDlgItem(picker, platform::kPickerDirectoriesId);
        SendMessage(list, LB_SETCURSEL, 1, 0);  // "..", then "sub"
        // With the focus on the list, Enter opens the selected directory instead of confirming the
        // name in the edit field.
        SetFocus(list);
        press(picker, VK_RETURN);
      },
      [&](HWND picker) {
        files = static_cast<int>(SendDlgItemMessage(picker, platform::kPickerFilesId, LB_GETCOUNT, 0, 0));
        name = text(picker, platform::kPickerNameId);
        click(picker, IDCANCEL);
      },
  }));
  EXPECT_EQ(files, 1);  // low.WAV; notes.txt is not a sound file
  EXPECT_EQ(name, "ding.wav");
}

}  // namespace
