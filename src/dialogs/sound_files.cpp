// See sound_files.h. Paths, titles and the picker's buffers hold any real path
// (kPathLimit bytes). A name too long for its button is shown shortened in the middle;
// the working copy always keeps the full path.
#include "dialogs/sound_files.h"

#include <cstring>

#include "dialogs/middle_ellipsis.h"
#include "resources/settings_ids.h"
#include "state/limits.h"
#include "state/runtime_state.h"

namespace {

constexpr int kFilterSize = 256;
// Room the push button's face keeps free on each side of its text, in pixels.
constexpr int kButtonTextMargin = 3;

struct SoundFileControls {
  char* workingCopy;
  int button;
  const char* pickerTitle;
};

SoundFileControls ControlsOf(SoundFile which) {
  if (which == SoundFile::Hourly)
    return {state.pendingHourlyWavFile, IDC_HOURLY_FILE, "Set Hourly Sound Filename"};
  return {state.pendingAlarmWavFile, IDC_ALARM_FILE, "Set Alarm Sound Filename"};
}

// The button's text, shortened to what its face shows. The text is measured in the
// button's own device context, which holds the font the button is drawn in.
void SetButtonTitle(HWND dialog, int id, const char* title) {
  const HWND button = GetDlgItem(dialog, id);
  RECT face;
  GetClientRect(button, &face);
  const int room = face.right - face.left - 2 * kButtonTextMargin;
  const HDC dc = GetDC(button);
  char shown[kPathLimit];
  ShortenInMiddle(title, shown, sizeof shown, [dc, room](const char* text, int length) {
    return static_cast<int>(GetTextExtent(dc, text, length) & 0xFFFF) <= room;
  });
  ReleaseDC(button, dc);
  SetDlgItemText(dialog, id, shown);
}

}  // namespace

void EnableUserSoundControls(HWND dialog, bool on) {
  static constexpr int kControls[] = {IDC_HOURLY_FILE,  IDC_ALARM_FILE,   IDC_TEST_HOURLY,
                                      IDC_TEST_ALARM,   IDC_HOURLY_LABEL, IDC_ALARM_LABEL};
  for (int id : kControls) EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// A stored path without a name of its own (it ends in "/") is shown as it stands.
void ShowSoundFileTitle(HWND dialog, SoundFile which) {
  const SoundFileControls controls = ControlsOf(which);
  if (controls.workingCopy[0] == '\0') {
    SetDlgItemText(dialog, controls.button, "<none>");
    return;
  }
  char title[kPathLimit];
  if (GetFileTitle(controls.workingCopy, title, sizeof title) != 0)
    lstrcpy(title, controls.workingCopy);
  SetButtonTitle(dialog, controls.button, title);
}

void StartDirectoryOf(const char* path, const char* title, char* directory) {
  const std::size_t pathLength = std::strlen(path);
  const std::size_t titleLength = std::strlen(title);
  std::size_t cut = titleLength <= pathLength ? pathLength - titleLength : 0;
  if (cut > 1) --cut;  // drop the separator in front of the name; keep a lone "/"
  std::memmove(directory, path, cut);
  directory[cut] = '\0';
}

void PickSoundFile(HWND dialog, SoundFile which) {
  const SoundFileControls controls = ControlsOf(which);
  char filter[kFilterSize];
  LoadString(state.appInstance, IDS_SOUND_FILTER, filter, sizeof filter);
  const int filterLength = lstrlen(filter);
  for (int i = 0; i < filterLength; ++i)
    if (filter[i] == '|') filter[i] = '\0';

  char directory[kPathLimit] = {};
  char title[kPathLimit] = {};
  if (controls.workingCopy[0] != '\0') {
    // A stored path without a name of its own starts the picker in that directory.
    if (GetFileTitle(controls.workingCopy, title, sizeof title) != 0) title[0] = '\0';
    StartDirectoryOf(controls.workingCopy, title, directory);
  }
  char file[kPathLimit];
  lstrcpy(file, title);

  OPENFILENAME request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = dialog;
  request.lpstrFilter = filter;
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrFileTitle = title;
  request.nMaxFileTitle = sizeof title;
  request.lpstrInitialDir = directory;
  request.lpstrTitle = controls.pickerTitle;
  request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileName(&request) == 0) return;
  lstrcpy(controls.workingCopy, file);
  SetButtonTitle(dialog, controls.button, title);
}

void TestSoundFile(SoundFile which) {
  sndPlaySound(nullptr, SND_NODEFAULT);
  sndPlaySound(ControlsOf(which).workingCopy, 0);
}
