// The templates of the About box, the Help dialog with its four topics and the Reminder
// dialog, and the ids the dialog procedures address in them.
#pragma once

#include "platform/win16.h"

// The Help dialog's four topic buttons.
constexpr int IDC_HELP_ALARM = 9100;
constexpr int IDC_HELP_DISPLAY = 9101;
constexpr int IDC_HELP_SOUND = 9102;
constexpr int IDC_HELP_ICONIC = 9103;

// The Reminder dialog's text field.
constexpr int IDC_REMINDER_TEXT = 9300;

namespace resources {
extern const DLGTEMPLATE kAboutTemplate;
extern const DLGTEMPLATE kHelpTemplate;
extern const DLGTEMPLATE kAlarmSetTemplate;
extern const DLGTEMPLATE kDisplaySetTemplate;
extern const DLGTEMPLATE kSoundSetTemplate;
extern const DLGTEMPLATE kIconicSetTemplate;
extern const DLGTEMPLATE kReminderTemplate;
}  // namespace resources
