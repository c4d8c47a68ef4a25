// The templates of the About box, the Help dialog, its four topics and the Reminder
// dialog. Each control is listed in template order, which is also the keyboard's order.
// Positions and sizes are in dialog units of the system font. The runs of blanks in the
// Help and Iconic texts are part of the texts: they line up columns and push words onto
// the next line of their control. Long texts are split into adjacent literals only to
// keep the lines short; the compiler joins them byte for byte.
#include "resources/help_dialog_templates.h"

namespace resources {
namespace {

// Base style of the seven templates below, 0x80C00080 once combined. WS_SYSMENU is not in it, so
// by Windows convention the caption has no system menu or close box, and leaving the dialog
// depends on its buttons or the keyboard.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
// BS_PUSHBUTTON is 0, so the value is just the tab-stop bit, 0x00010000. As a window style that
// same bit means WS_MAXIMIZEBOX, so keep the control constants out of a dialog's own style.
// WS_CHILD and WS_VISIBLE need not be added, as DLGITEMTEMPLATE implies them.
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;
// WS_GROUP starts a new group, which by Windows convention runs to the next control carrying it
// and is walked with the arrow keys. In the Help dialog it sits on Back and on the first topic
// button, so Back stands alone and the four topic buttons form one group; moving either entry
// changes that split.
constexpr DWORD kGroupPushButton = kPushButton | WS_GROUP;
// The kind is a number in the low four bits, not a flag: here 1, giving 0x00010001. By Windows
// convention a dialog has at most one default button, the one Enter presses when no other button
// has the focus. In this file that is the Reminder's Cancel.
constexpr DWORD kDefaultPushButton = BS_DEFPUSHBUTTON | WS_TABSTOP;
// ES_AUTOHSCROLL lets the text scroll sideways, so what is typed may be longer than the visible
// field. Its bit, 0x80, means DS_MODALFRAME on a dialog and SS_NOPREFIX on a static control, so
// these style bits make sense only together with the "EDIT" class.
constexpr DWORD kReminderField = ES_LEFT | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;

// "ABOUT"
constexpr DLGITEMTEMPLATE kAboutItems[] = {
    {kPushButton, 100, 145, 38, 12, IDOK, "BUTTON", "Back..."},
    {SS_LEFT, 34, 134, 104, 8, -1, "STATIC", "Thank you for using it!"},  // credits line 6
    {SS_LEFT, 24, 103, 124, 8, -1, "STATIC", "Please report any problems"},  // credits line 3
    {SS_LEFT, 53, 119, 92, 8, -1, "STATIC", "tracker of Horlogix."},  // credits line 5
    {SS_ICON, 78, 7, 16, 16, -1, "STATIC", "HORLOG"},
    {SS_LEFT, 34, 90, 104, 9, -1, "STATIC", "in C++ for Linux desktops"},  // credits line 2
    {SS_LEFT, 45, 81, 81, 8, -1, "STATIC", "Free software"},  // credits line 1
    {SS_LEFT, 53, 111, 80, 8, -1, "STATIC", "on the issue"},  // credits line 4
    {SS_LEFT, 26, 11, 21, 8, -1, "STATIC", "Horlogix"},
    {SS_LEFT, 116, 11, 41, 8, -1, "STATIC", "Version 2.40"},
    {SS_BLACKFRAME, 76, 5, 20, 20, -1, "STATIC", ""},
    {SS_CENTER, 3, 38, 167, 33, -1, "STATIC",
     "Horlogix is a fully customizable application that displays the current "
     "time, free system resources and available memory in the active window's "
     "title bar. It also provides hourly chimes and an alarm."},
    {SS_BLACKFRAME, 1, 32, 169, 1, -1, "STATIC", ""},
    {SS_BLACKFRAME, 17, 101, 137, 28, -1, "STATIC", ""},
    {SS_BLACKFRAME, 1, 76, 169, 1, -1, "STATIC", ""},
    {kPushButton, 34, 145, 38, 12, IDCANCEL, "BUTTON", "Help"},
};

// "HELP"
constexpr DLGITEMTEMPLATE kHelpItems[] = {
    {kGroupPushButton, 93, 165, 38, 12, IDOK, "BUTTON", "Back..."},
    {kGroupPushButton, 7, 79, 103, 14, IDC_HELP_ALARM, "BUTTON", "Alarm Settings"},
    {kPushButton, 114, 79, 103, 14, IDC_HELP_DISPLAY, "BUTTON", "Display Info Settings"},
    {kPushButton, 7, 97, 103, 14, IDC_HELP_SOUND, "BUTTON", "Sound Settings"},
    {kPushButton, 114, 97, 103, 14, IDC_HELP_ICONIC, "BUTTON", "Iconic Settings"},
    {SS_ICON, 52, 5, 16, 16, -1, "STATIC", "HORLOG"},
    {SS_BLACKFRAME, 50, 3, 20, 20, -1, "STATIC", ""},
    {SS_BLACKFRAME, 3, 26, 218, 136, -1, "STATIC", ""},
    {SS_LEFT, 11, 29, 65, 8, -1, "STATIC", "General Information"},
    {SS_BLACKFRAME, 10, 38, 67, 1, -1, "STATIC", ""},
    {SS_LEFT, 7, 43, 208, 17, -1, "STATIC",
     "Most of Horlogix's features are customizable. These changes can be made "
     "through the control menu item Settings."},
    {SS_LEFT, 119, 9, 69, 8, -1, "STATIC", "Help on Horlogix v2.40"},
    {SS_LEFT, 10, 116, 204, 9, -1, "STATIC",
     "There are three other settings available from the control menu:"},
    {SS_BLACKFRAME, 6, 114, 212, 45, -1, "STATIC", ""},
    {SS_BLACKFRAME, 116, 6, 74, 14, -1, "STATIC", ""},
    {SS_LEFT, 78, 64, 68, 8, -1, "STATIC", "More information on:"},
    {SS_BLACKFRAME, 65, 72, 94, 1, -1, "STATIC", ""},
    {SS_LEFT, 13, 126, 175, 8, -1, "STATIC",
     "- Always on Top              - keep Horlogix above all other windows"},
    {SS_LEFT, 13, 137, 196, 8, -1, "STATIC", "- No Desktop Icon           - hide Horlogix"},
    {SS_LEFT, 13, 148, 200, 8, -1, "STATIC",
     "- Record Icon Position    - make Horlogix remember its position"},
};

// "ALARMSET"
constexpr DLGITEMTEMPLATE kAlarmSetItems[] = {
    {kPushButton, 60, 98, 38, 12, IDOK, "BUTTON", "Back..."},
    {SS_LEFT, 2, 1, 158, 23, -1, "STATIC",
     "These settings enable you to set the alarm time, number of alarm/hourly "
     "chimes, and the time format to use."},
    {SS_LEFT, 2, 79, 155, 18, -1, "STATIC",
     "Time Format affects the way time information is displayed at any point."},
    {SS_LEFT, 2, 28, 145, 16, -1, "STATIC",
     "The way the alarm time is entered is directly influenced by the current "
     "Time Format."},
    {SS_LEFT, 2, 48, 154, 8, -1, "STATIC", "Alarm chimes can be selected between 1 and 9."},
    {SS_LEFT, 2, 59, 157, 16, -1, "STATIC",
     "Hourly chimes can be set either 1 or a variable number based on the current "
     "hour."},
};

// "DISPLAYSET"
constexpr DLGITEMTEMPLATE kDisplaySetItems[] = {
    {kPushButton, 61, 64, 38, 12, IDOK, "BUTTON", "Back..."},
    {SS_LEFT, 2, 1, 159, 17, -1, "STATIC",
     "The display settings select the information to be displayed in the active "
     "window's titlebar."},
    {SS_LEFT, 2, 40, 157, 24, -1, "STATIC",
     "In the current window's titlebar memory and free resources will always "
     "be displayed as absolute values."},
    {SS_LEFT, 2, 20, 156, 16, -1, "STATIC",
     "You can choose to display the current time, free memory and free resources "
     "in any combination."},
};

// "SOUNDSET"
constexpr DLGITEMTEMPLATE kSoundSetItems[] = {
    {SS_LEFT, 2, 1, 137, 23, -1, "STATIC",
     "The Sound Settings are used to enable or disable hourly and alarm chimes, "
     "and whether or not a sound card will be used."},
    {kPushButton, 51, 37, 38, 12, IDOK, "BUTTON", "Back..."},
    {SS_LEFT, 2, 27, 130, 8, -1, "STATIC", "You can define your own chime sounds."},
};

// "ICONICSET"
constexpr DLGITEMTEMPLATE kIconicSetItems[] = {
    {SS_LEFT, 2, 2, 227, 16, -1, "STATIC",
     "The iconic settings control the way in which memory and resource information "
     "is displayed on the program's icon."},
    {SS_LEFT, 2, 38, 228, 17, -1, "STATIC",
     "If the No Desktop Icon mode is selected then in order to regain access "
     "to the settings you would have to launch Horlogix again."},
    {SS_LEFT, 2, 93, 226, 16, -1, "STATIC",
     "Select one of the following combinations depending on the way you want "
     "the information displayed:"},
    {SS_LEFT, 3, 111, 226, 17, -1, "STATIC",
     "  - if Real-time value and Absolute type are selected then the        "
     "            absolute values are displayed"},
    {SS_LEFT, 3, 130, 227, 33, -1, "STATIC",
     "  - if Real-time value and Relative type are selected then the        "
     "             information displayed will reflect memory and resource changes "
     "         within the last second - use this to see what happens when   "
     "                applications load"},
    {SS_LEFT, 3, 164, 227, 25, -1, "STATIC",
     "  - if From Now On value and Relative type are selected then a        "
     "          snapshot of the current memory and resources is taken and then "
     "         the behaviour is same as above"},
    {SS_LEFT, 3, 190, 194, 9, -1, "STATIC",
     "  - From Now On value and Absolute type is not supported"},
    {kPushButton, 96, 202, 38, 12, IDOK, "BUTTON", "Back..."},
    {SS_LEFT, 2, 20, 227, 16, -1, "STATIC",
     "First the icon visibility can be selected from the following: Normal, "
     "Always on Top, or No Desktop Icon at all."},
    {SS_LEFT, 2, 56, 228, 17, -1, "STATIC",
     "In this case only the Settings dialog box will appear. Select the Normal "
     "icon setting if you want Horlogix to be visible again."},
    {SS_LEFT, 2, 74, 226, 17, -1, "STATIC",
     "Only one instance of Horlogix will be running after you exit the Settings "
     "dialog box."},
};

// "REMINDER"
constexpr DLGITEMTEMPLATE kReminderItems[] = {
    {kReminderField, 3, 4, 180, 12, IDC_REMINDER_TEXT, "EDIT", ""},
    {kPushButton, 21, 19, 60, 12, IDOK, "BUTTON", "&Ok"},
    {kDefaultPushButton, 107, 19, 60, 12, IDCANCEL, "BUTTON", "&Cancel"},
};

// Takes the control table by reference to an array so that N is deduced from its length and the
// item count cannot drift from the table: adding a row to kReminderItems turns its 3 into 4 with
// no other edit. A plain pointer would not compile here.
template <int N>
constexpr DLGTEMPLATE dialog(DWORD style, int x, int y, int cx, int cy, const char* caption,
                             const DLGITEMTEMPLATE (&items)[N]) {
  // Filled by position, so the order must follow the fields of DLGTEMPLATE. The template keeps
  // only a pointer to the first item and copies nothing; the tables therefore need static storage,
  // which constexpr also demands for the address.
  return DLGTEMPLATE{style, x, y, cx, cy, caption, items, N};
}

}  // namespace

// These definitions stand outside the unnamed namespace, but a namespace-scope constexpr variable
// still has internal linkage unless an earlier declaration made it extern. The two buttons are
// told apart by id alone: Back is IDOK and Help is IDCANCEL.
constexpr DLGTEMPLATE kAboutTemplate =
    dialog(kDialogStyle, 20, 25, 172, 159, "About...", kAboutItems);
// The large frame ends at 26 + 136 = 162 and Back starts at 165, so content added inside the frame
// means moving the button and raising the height of 179. Frames of height 1 serve as underlines.
constexpr DLGTEMPLATE kHelpTemplate =
    dialog(kDialogStyle, 17, 44, 224, 179, "Help...", kHelpItems);
// The one template with a sizing border. Back ends at 98 + 12 = 110, exactly the dialog's height,
// so there is no spare room below it.
constexpr DLGTEMPLATE kAlarmSetTemplate = dialog(kDialogStyle | WS_THICKFRAME, 46, 43, 158,
                                                 110, "Help on Alarm Settings", kAlarmSetItems);
// Rows are placed by y, not by table order: the text at y 20 is listed last yet shows second. The
// text at y 40 is 24 high and ends at 64, just where Back begins, so a longer text needs the
// button moved.
constexpr DLGTEMPLATE kDisplaySetTemplate =
    dialog(kDialogStyle, 23, 36, 160, 79, "Help on Display Settings", kDisplaySetItems);
// Back is centred by hand, 51 + 38 / 2 = 70, half of the width of 140. Changing the width means
// recomputing the button's x.
constexpr DLGTEMPLATE kSoundSetTemplate =
    dialog(kDialogStyle, 69, 61, 140, 51, "Help on Sound Settings", kSoundSetItems);
// The texts are stacked with gaps of one or two units, for example 111 + 17 = 128 before the next
// at 130. A text that needs another line pushes down those below it, Back and the height of 218.
// Changing a control's width also shifts the wrapping its padded blanks rely on.
constexpr DLGTEMPLATE kIconicSetTemplate =
    dialog(kDialogStyle, 18, 18, 231, 218, "Help on Iconic Settings", kIconicSetItems);
// The caption doubles as the field's label, since the table has no static control. The edit field
// comes first in the table, so by Windows convention it gets the initial focus unless the dialog
// procedure sets another. The "&" marks make O and C the buttons' mnemonics.
constexpr DLGTEMPLATE kReminderTemplate =
    dialog(kDialogStyle, 49, 74, 186, 33, "Enter text to be displayed when the alarm sounds:",
           kReminderItems);

}  // namespace resources
