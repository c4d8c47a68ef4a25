// SETTINGSMSGPROC: the Settings dialog. It shows every setting when it starts, keeps the
// controls consistent while the user works (the sound controls, the chime count, the
// icon-figure choices, the alarm time row of alarm_time_fields.cpp), and writes the
// settings all at once on "Set". "Cancel", "Exit" and a close request leave them alone;
// whoever opened the dialog saves the settings afterwards in every case.
#include "dialogs/settings_dialog.h"

#include "dialogs/about_sequence.h"
#include "dialogs/alarm_time_fields.h"
#include "dialogs/close_request.h"
#include "dialogs/reminder_dialog.h"
#include "dialogs/sound_files.h"
#include "resources/settings_ids.h"
#include "state/runtime_state.h"
#include "state/settings.h"

namespace {

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

WORD CheckedFlag(HWND dialog, int id) { return IsChecked(dialog, id) ? 1 : 0; }

void Check(HWND dialog, int id, bool checked) {
  CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void Enable(HWND dialog, int id, bool enabled) {
  EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

// A number of at most two digits with a "0" in front below 10.
void TwoDigits(int value, char* out) {
  if (value < 10) {
    out[0] = '0';
    IntToStr(value, out + 1);
  } else {
    IntToStr(value, out);
  }
}

// The stored hour on the dial the dialog starts with.
int ShownHour(int hour) {
  if (settings.use12HourFormat != 1) return hour;
  if (hour == 0) return 12;
  return hour > 12 ? hour - 12 : hour;
}

void OnInitDialog(HWND dialog) {
  state.iconicChanged = 0;
  Check(dialog, IDC_ENABLE_ALARM, settings.enableAlarmChimes == 1);
  Check(dialog, IDC_ENABLE_HOURLY, settings.enableHourlyChimes == 1);

  SetDlgItemText(dialog, IDC_AMPM, settings.ampmMarker);
  Enable(dialog, IDC_AMPM, settings.use12HourFormat == 1);
  if (settings.use12HourFormat == 0) {
    SetDlgItemText(dialog, IDC_AMPM, "");
    SetDlgItemText(dialog, IDC_AMPM_LABEL, "");
  }

  // One range over the visibility buttons; it clears the four value buttons too, which
  // the last step sets again.
  const int visibility = settings.hideIcon == 1      ? IDC_NO_DESKTOP_ICON
                         : settings.alwaysOnTop == 1 ? IDC_ALWAYS_ON_TOP
                                                     : IDC_NORMAL;
  CheckRadioButton(dialog, IDC_ALWAYS_ON_TOP, IDC_NORMAL, visibility);

  Check(dialog, IDC_SHOW_TIME, settings.showCurrentTime == 1);
  Check(dialog, IDC_SHOW_MEMORY, settings.showFreeMemory == 1);
  Check(dialog, IDC_SHOW_RESOURCES, settings.showFreeResources == 1);
  CheckRadioButton(dialog, IDC_12_HOUR, IDC_24_HOUR,
                   settings.use12HourFormat == 1 ? IDC_12_HOUR : IDC_24_HOUR);
  CheckRadioButton(dialog, IDC_HOURLY_ONCE, IDC_HOURLY_BY_HOUR,
                   settings.hourlyBasedOnHour == 1 ? IDC_HOURLY_BY_HOUR : IDC_HOURLY_ONCE);
  CheckRadioButton(dialog, IDC_SOUND_CARD, IDC_NO_SOUND_CARD,
                   settings.soundCard == 1 ? IDC_SOUND_CARD : IDC_NO_SOUND_CARD);
  // With user sounds but no sound card neither source button is checked.
  if (settings.internalSounds == 1) {
    Check(dialog, IDC_BUILTIN_SOUNDS, true);
  } else {
    Check(dialog, IDC_USER_SOUNDS, IsChecked(dialog, IDC_SOUND_CARD));
  }

  lstrcpy(state.pendingAlarmWavFile, settings.alarmWavFile);
  lstrcpy(state.pendingHourlyWavFile, settings.hourlyWavFile);
  ShowSoundFileTitle(dialog, SoundFile::Alarm);
  ShowSoundFileTitle(dialog, SoundFile::Hourly);
  EnableUserSoundControls(dialog,
                          settings.internalSounds == 0 && IsChecked(dialog, IDC_SOUND_CARD));
  Enable(dialog, IDC_USER_SOUNDS, !IsChecked(dialog, IDC_NO_SOUND_CARD));

  if (settings.alarmChimes > 1) {
    Check(dialog, IDC_ALARM_COUNT, true);
    char count[12];
    SetDlgItemText(dialog, IDC_CHIME_COUNT, IntToStr(settings.alarmChimes, count));
  } else {
    Check(dialog, IDC_ALARM_ONCE, true);  // the count field keeps its "2"
  }
  Enable(dialog, IDC_CHIME_COUNT, settings.alarmChimes > 1);
  Enable(dialog, IDC_TIMES_LABEL, settings.alarmChimes > 1);

  char number[16];
  TwoDigits(ShownHour(settings.alarmHour), number);
  SetDlgItemText(dialog, IDC_ALARM_HOUR, number);
  TwoDigits(settings.alarmMinute, number);
  SetDlgItemText(dialog, IDC_ALARM_MINUTE, number);

  state.markerInitPending = 1;

  if (settings.valueFromStartup == 1) {
    Check(dialog, IDC_FROM_NOW_ON, true);
    Check(dialog, IDC_RELATIVE, true);
    Enable(dialog, IDC_ABSOLUTE, false);
  } else {
    Check(dialog, IDC_REAL_TIME, true);
    Check(dialog, settings.valueDifferential == 1 ? IDC_RELATIVE : IDC_ABSOLUTE, true);
  }
}

// Everything the dialog shows becomes the settings, within this one message. Nothing
// is checked again here: a disabled "Set" is the only guard.
void OnSet(HWND dialog) {
  if (IsChecked(dialog, IDC_USER_SOUNDS)) {
    lstrcpy(settings.hourlyWavFile, state.pendingHourlyWavFile);
    lstrcpy(settings.alarmWavFile, state.pendingAlarmWavFile);
  }
  ReadAlarmMinute(dialog);
  settings.enableAlarmChimes = CheckedFlag(dialog, IDC_ENABLE_ALARM);
  settings.enableHourlyChimes = CheckedFlag(dialog, IDC_ENABLE_HOURLY);
  settings.soundCard = CheckedFlag(dialog, IDC_SOUND_CARD);
  settings.showCurrentTime = CheckedFlag(dialog, IDC_SHOW_TIME);
  settings.alwaysOnTop = CheckedFlag(dialog, IDC_ALWAYS_ON_TOP);
  settings.hourlyBasedOnHour = CheckedFlag(dialog, IDC_HOURLY_BY_HOUR);
  settings.showFreeMemory = CheckedFlag(dialog, IDC_SHOW_MEMORY);
  settings.showFreeResources = CheckedFlag(dialog, IDC_SHOW_RESOURCES);
  settings.internalSounds = CheckedFlag(dialog, IDC_BUILTIN_SOUNDS);
  settings.use12HourFormat = CheckedFlag(dialog, IDC_12_HOUR);
  settings.valueFromStartup = CheckedFlag(dialog, IDC_FROM_NOW_ON);
  settings.valueDifferential = CheckedFlag(dialog, IDC_RELATIVE);
  ReadAlarmHour(dialog);
  if (IsChecked(dialog, IDC_ALARM_COUNT)) {
    char count[5];
    GetDlgItemText(dialog, IDC_CHIME_COUNT, count, sizeof count);
    settings.alarmChimes = static_cast<std::int16_t>(StrToInt(count));
  } else {
    settings.alarmChimes = 1;
  }
  state.titleDisplayOff = settings.showCurrentTime == 0 && settings.showFreeMemory == 0 &&
                                  settings.showFreeResources == 0
                              ? 1
                              : 0;
  settings.hideIcon = CheckedFlag(dialog, IDC_NO_DESKTOP_ICON);
}

void OnNoSoundCard(HWND dialog) {
  EnableUserSoundControls(dialog, false);
  Check(dialog, IDC_USER_SOUNDS, false);
  Check(dialog, IDC_BUILTIN_SOUNDS, true);
  Enable(dialog, IDC_USER_SOUNDS, false);
}

void OnUserSounds(HWND dialog) {
  const bool card = IsChecked(dialog, IDC_SOUND_CARD);
  Check(dialog, IDC_USER_SOUNDS, card);
  Check(dialog, IDC_BUILTIN_SOUNDS, !card);
  EnableUserSoundControls(dialog, true);
}

void OnFromNowOn(HWND dialog) {
  Check(dialog, IDC_RELATIVE, true);
  Check(dialog, IDC_ABSOLUTE, false);
  Enable(dialog, IDC_ABSOLUTE, false);
  Enable(dialog, IDC_RELATIVE, true);
  state.iconicChanged = 1;
}

// The control id alone decides; notification codes are not looked at.
void OnCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      OnSet(dialog);
      EndDialog(dialog, 1);
      break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    case IDC_ALARM_ONCE:
      if (IsChecked(dialog, id)) {
        Enable(dialog, IDC_CHIME_COUNT, false);
        Enable(dialog, IDC_TIMES_LABEL, false);
      }
      break;
    case IDC_ALARM_COUNT:
      if (IsChecked(dialog, id)) {
        Enable(dialog, IDC_CHIME_COUNT, true);
        Enable(dialog, IDC_TIMES_LABEL, true);
      }
      break;
    case IDC_12_HOUR: SwitchTo12Hour(dialog); break;
    case IDC_24_HOUR: SwitchTo24Hour(dialog); break;
    case IDC_SOUND_CARD:
      if (IsChecked(dialog, id)) Enable(dialog, IDC_USER_SOUNDS, true);
      break;
    case IDC_NO_SOUND_CARD:
      if (IsChecked(dialog, id)) OnNoSoundCard(dialog);
      break;
    case IDC_BUILTIN_SOUNDS:
      if (IsChecked(dialog, id)) EnableUserSoundControls(dialog, false);
      break;
    case IDC_USER_SOUNDS:
      if (IsChecked(dialog, id)) OnUserSounds(dialog);
      break;
    case IDC_HOURLY_FILE: PickSoundFile(dialog, SoundFile::Hourly); break;
    case IDC_ALARM_FILE: PickSoundFile(dialog, SoundFile::Alarm); break;
    case IDC_TEST_HOURLY: TestSoundFile(SoundFile::Hourly); break;
    case IDC_TEST_ALARM: TestSoundFile(SoundFile::Alarm); break;
    case IDC_REAL_TIME:
      Enable(dialog, IDC_ABSOLUTE, true);
      Enable(dialog, IDC_RELATIVE, true);
      state.iconicChanged = 1;
      break;
    case IDC_FROM_NOW_ON: OnFromNowOn(dialog); break;
    case IDC_ABSOLUTE:
    case IDC_RELATIVE: state.iconicChanged = 1; break;
    case IDC_EXIT:
      // In a second instance this closes that instance's own hidden window.
      PostMessage(state.mainWindow, WM_CLOSE, 0, 0);
      EndDialog(dialog, 0);
      break;
    case IDC_ABOUT: RunAboutSequence(dialog); break;
    case IDC_REMINDER:
      DialogBox(state.appInstance, "REMINDER", dialog, REMINDERMSGPROC);  // writes its own key
      break;
    default: break;  // check boxes, the other radio buttons, edit notifications
  }
}

}  // namespace

BOOL SETTINGSMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  RunMarkerStep();
  CheckEntryFields(dialog);
  switch (message) {
    case WM_CLOSE: return PostCancelCommand(dialog);
    case WM_INITDIALOG: OnInitDialog(dialog); return 1;
    case WM_COMMAND: OnCommand(dialog, wParam); return 1;
    default: return 0;
  }
}

int RunSettingsDialog(HWND owner) {
  return DialogBox(state.appInstance, "SETTINGS", owner, SETTINGSMSGPROC);
}
