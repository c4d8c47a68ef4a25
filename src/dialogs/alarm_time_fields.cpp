// See alarm_time_fields.h. The fields are read with the lengths the dialog works with:
// hour, minute and count up to 4 characters, the letter up to 2 in the check and 1 when
// it is converted or stored.
#include "dialogs/alarm_time_fields.h"

#include "resources/settings_ids.h"
#include "state/runtime_state.h"
#include "state/settings.h"

namespace {

constexpr int kNumberFieldSize = 5;  // 4 characters and the ending zero
constexpr int kLetterCheckSize = 3;  // 2 characters
constexpr int kLetterSize = 2;       // 1 character

// lParam of EM_SETSEL: from 0 to the end of the text (-1 in the high word).
constexpr LPARAM kSelectAll = static_cast<LPARAM>(0xFFFF0000u);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsModified(HWND dialog, int id) {
  return SendDlgItemMessage(dialog, id, EM_GETMODIFY, 0, 0) != 0;
}

void Enable(HWND dialog, int id, bool enabled) {
  EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

long FieldValue(HWND dialog, int id) {
  char text[kNumberFieldSize];
  GetDlgItemText(dialog, id, text, sizeof text);
  return StrToInt(text);
}

// The hour's range follows the checked format button: below 24 on the 24-hour dial,
// 1 to 12 otherwise.
bool HourInRange(HWND dialog, long hour) {
  if (IsDlgButtonChecked(dialog, IDC_24_HOUR) != 0) return hour < 24;
  return hour >= 1 && hour <= 12;
}

void CheckHourField(HWND dialog) {
  char text[kNumberFieldSize];
  GetDlgItemText(dialog, IDC_ALARM_HOUR, text, sizeof text);
  ApplyDigitPairRule(text);
  SetDlgItemText(dialog, IDC_ALARM_HOUR, text);
  const bool usable = HourInRange(dialog, StrToInt(text));
  Enable(dialog, IDOK, usable);
  Enable(dialog, IDC_12_HOUR, usable);
  Enable(dialog, IDC_24_HOUR, usable);
}

void CheckMinuteField(HWND dialog) {
  char text[kNumberFieldSize];
  GetDlgItemText(dialog, IDC_ALARM_MINUTE, text, sizeof text);
  ApplyDigitPairRule(text);
  SetDlgItemText(dialog, IDC_ALARM_MINUTE, text);
  Enable(dialog, IDOK, StrToInt(text) < 60);
}

// One digit 2 to 9; "Once Only" stands for 1.
void CheckCountField(HWND dialog) {
  char text[kNumberFieldSize];
  GetDlgItemText(dialog, IDC_CHIME_COUNT, text, sizeof text);
  if (text[0] >= '2' && text[0] <= '9') {
    text[1] = '\0';
  } else {
    text[0] = '\0';
  }
  SetDlgItemText(dialog, IDC_CHIME_COUNT, text);
  Enable(dialog, IDOK, text[0] != '\0');
}

// The letter falls back to the last accepted one and is left selected, so that the
// next letter typed replaces it.
void CheckLetterField(HWND dialog) {
  char text[kLetterCheckSize];
  GetDlgItemText(dialog, IDC_AMPM, text, sizeof text);
  if (text[0] == 'A' || text[0] == 'P') {
    state.lastValidMarker = text[0];
  } else {
    text[0] = state.lastValidMarker;
  }
  text[1] = '\0';
  SetDlgItemText(dialog, IDC_AMPM, text);
  SendDlgItemMessage(dialog, IDC_AMPM, EM_SETSEL, 1, kSelectAll);
  Enable(dialog, IDOK, text[0] == 'A' || text[0] == 'P');
}

// h as decimal text with a "0" in front, into a buffer of at least 13 bytes.
void ZeroPrefixed(long h, char* out) {
  out[0] = '0';
  IntToStr(h, out + 1);
}

}  // namespace

void ApplyDigitPairRule(char* text) {
  if (!IsDigit(text[0])) {
    text[0] = '\0';
  } else if (!IsDigit(text[1])) {
    text[1] = '\0';
  } else {
    const char first = text[0];
    text[0] = text[1];
    text[1] = first;
  }
}

void RunMarkerStep() {
  if (state.markerInitPending == 1) {
    state.lastValidMarker = settings.ampmMarker[0];
    state.markerInitPending = 0;
  }
}

void CheckEntryFields(HWND dialog) {
  if (IsModified(dialog, IDC_ALARM_HOUR)) CheckHourField(dialog);
  if (IsModified(dialog, IDC_ALARM_MINUTE)) CheckMinuteField(dialog);
  if (IsModified(dialog, IDC_CHIME_COUNT)) CheckCountField(dialog);
  if (IsModified(dialog, IDC_AMPM)) CheckLetterField(dialog);
}

// The mode is read from the letter field: it is enabled exactly in 12-hour mode.
void SwitchTo12Hour(HWND dialog) {
  const HWND letter = GetDlgItem(dialog, IDC_AMPM);
  if (IsWindowEnabled(letter)) return;
  EnableWindow(letter, TRUE);
  char text[kNumberFieldSize];
  GetDlgItemText(dialog, IDC_ALARM_HOUR, text, sizeof text);
  const long h = StrToInt(text);
  char hour[16];
  const char* marker = "A";
  if (h <= 0) {
    lstrcpy(hour, "12");
  } else if (h <= 9) {
    if (text[0] == '0') {
      lstrcpy(hour, text);
    } else {
      hour[0] = '0';
      lstrcpy(hour + 1, text);
    }
  } else if (h <= 11) {
    lstrcpy(hour, text);
  } else if (h == 12) {
    lstrcpy(hour, text);
    marker = "P";
  } else if (h <= 21) {
    ZeroPrefixed(h - 12, hour);
    marker = "P";
  } else {
    IntToStr(h - 12, hour);
    marker = "P";
  }
  SetDlgItemText(dialog, IDC_ALARM_HOUR, hour);
  SetDlgItemText(dialog, IDC_AMPM, marker);
  SetDlgItemText(dialog, IDC_AMPM_LABEL, "M");
  Enable(dialog, IDOK, HourInRange(dialog, StrToInt(hour)));
}

// No guard: in 24-hour mode it only gives a one-digit hour its leading "0".
void SwitchTo24Hour(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_AMPM), FALSE);
  long h = FieldValue(dialog, IDC_ALARM_HOUR);
  char letter[kLetterSize];
  GetDlgItemText(dialog, IDC_AMPM, letter, sizeof letter);
  if (letter[0] == 'A' && h == 12) h = 0;
  if (letter[0] == 'P' && h < 12) h += 12;
  char hour[16];
  if (h < 10) {
    ZeroPrefixed(h, hour);
  } else {
    IntToStr(h, hour);
  }
  SetDlgItemText(dialog, IDC_ALARM_HOUR, hour);
  SetDlgItemText(dialog, IDC_AMPM, "");
  SetDlgItemText(dialog, IDC_AMPM_LABEL, "");
  Enable(dialog, IDOK, FieldValue(dialog, IDC_ALARM_HOUR) < 24);
}

void ReadAlarmMinute(HWND dialog) {
  settings.alarmMinute = static_cast<std::uint8_t>(FieldValue(dialog, IDC_ALARM_MINUTE));
}

void ReadAlarmHour(HWND dialog) {
  if (settings.use12HourFormat == 1) {
    char letter[kLetterSize];
    GetDlgItemText(dialog, IDC_AMPM, letter, sizeof letter);
    settings.ampmMarker[0] = letter[0];
    settings.ampmMarker[1] = '\0';
  }
  std::uint8_t hour = static_cast<std::uint8_t>(FieldValue(dialog, IDC_ALARM_HOUR));
  if (settings.use12HourFormat == 1) {
    if (lstrcmp(settings.ampmMarker, "P") != 0) {
      if (hour == 12) hour = 0;
    } else if (hour < 12) {
      hour = static_cast<std::uint8_t>(hour + 12);
    }
  }
  settings.alarmHour = hour;
}
