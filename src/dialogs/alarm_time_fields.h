// The alarm time row of the Settings dialog (hour, minute, A/P letter) and the alarm
// chime count field: cleaning up what the user types, the "Set" button's state, the
// move between the 12-hour and the 24-hour dial, and reading the time on "Set".
//
// SETTINGSMSGPROC runs RunMarkerStep and CheckEntryFields first on every call. Writing a
// field back re-enters the procedure through the field's change notification; the inner
// call finds every modified flag clear and does nothing. Every text lives in buffers of
// the call that uses it, never in shared ones.
#pragma once

#include "platform/win16.h"

// Takes lastValidMarker from ampmMarker when an opening asked for it.
void RunMarkerStep();
// Cleans up and writes back every field the user has changed, in the order hour,
// minute, count, letter; each sets "Set" from its own field alone.
void CheckEntryFields(HWND dialog);
void SwitchTo12Hour(HWND dialog);
void SwitchTo24Hour(HWND dialog);

// The two pieces "Set" reads: the minute, and later (after use12HourFormat has been
// taken from the dialog) the letter and the hour, brought to the 24-hour dial.
void ReadAlarmMinute(HWND dialog);
void ReadAlarmHour(HWND dialog);

// The digit-pair rule of the hour and minute fields, in place: a text that does not
// start with a digit becomes empty, a lone leading digit stays alone, and the first two
// digits are exchanged (typing goes on at the start of the field after each write-back).
void ApplyDigitPairRule(char* text);
