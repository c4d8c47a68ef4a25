// The Settings dialog as data. Template order is tab order; WS_GROUP starts a group for
// the arrow keys and for the automatic radio buttons. The edit fields have no border.
// Group boxes share ids here and there: nothing addresses them.
#include "resources/settings_template.h"

#include "resources/settings_ids.h"

namespace resources {
namespace {

// A group runs from a control with this style up to the next one that has it. IDC_HOURLY_ONCE
// starts a pair with IDC_HOURLY_BY_HOUR, and the G on IDC_ENABLE_HOURLY ends it. Moving a row or
// dropping its G can therefore merge two sets of radio buttons.
constexpr DWORD G = WS_GROUP;
// Labels, frames and group boxes go without it, so Tab passes from "About..." over all of them to
// the "!" button in the last row, and from there back to the hour field.
constexpr DWORD T = WS_TABSTOP;

// No style bits of its own; it only names the kind of control, and each row adds its alignment or
// ES_UPPERCASE.
constexpr DWORD kEdit = 0;
// Checking one of these clears the others in its group without help from the dialog procedure,
// which is why the group limits must be right.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// Toggles itself on a click, and independently of its neighbours: the G on the first check box
// does not make the choices exclusive.
constexpr DWORD kCheck = BS_AUTOCHECKBOX;
// No row asks for BS_DEFPUSHBUTTON. The ids IDOK and IDCANCEL on "Set" and "Cancel" are what tie
// Enter and Esc to these buttons.
constexpr DWORD kPush = BS_PUSHBUTTON;
// Only a frame with a caption: it neither contains nor groups the controls drawn inside it, so
// moving a box means moving their rows too.
constexpr DWORD kGroupBox = BS_GROUPBOX;
constexpr DWORD kLabel = SS_LEFT;
// Outlines the two enable check boxes: it spans y 84 to 111, around rows that reach from 88 to
// 108.
constexpr DWORD kBlackFrame = SS_BLACKFRAME;

constexpr const char* EDIT = "EDIT";
constexpr const char* BUTTON = "BUTTON";
constexpr const char* STATIC = "STATIC";

// style, x, y, cx, cy, id, class, text
constexpr DLGITEMTEMPLATE kItems[] = {
    {kEdit | G | T | ES_RIGHT, 57, 12, 8, 9, IDC_ALARM_HOUR, EDIT, "00"},
    {kEdit | G | T | ES_RIGHT, 69, 12, 8, 9, IDC_ALARM_MINUTE, EDIT, "00"},
    {kEdit | G | T | ES_UPPERCASE, 81, 12, 5, 9, IDC_AMPM, EDIT, "A"},
    {kRadio | G | T, 11, 31, 46, 11, IDC_ALARM_ONCE, BUTTON, "Once Only"},
    {kRadio | T, 59, 31, 8, 11, IDC_ALARM_COUNT, BUTTON, ""},
    {kEdit | G | T | ES_CENTER, 67, 33, 5, 9, IDC_CHIME_COUNT, EDIT, "2"},
    {kRadio | G | T, 11, 58, 35, 10, IDC_12_HOUR, BUTTON, "12 hour"},
    {kRadio | T, 60, 58, 36, 10, IDC_24_HOUR, BUTTON, "24 hour"},
    {kCheck | G | T, 113, 10, 84, 10, IDC_SHOW_MEMORY, BUTTON, "Show Free Memory"},
    {kCheck | T, 113, 23, 83, 9, IDC_SHOW_RESOURCES, BUTTON, "Show Free Resources"},
    {kCheck | T, 113, 35, 83, 10, IDC_SHOW_TIME, BUTTON, "Show Current Time"},
    {kRadio | G | T, 115, 58, 45, 12, IDC_HOURLY_ONCE, BUTTON, "Once Only"},
    {kRadio | T, 166, 58, 40, 12, IDC_HOURLY_BY_HOUR, BUTTON, "1 x Hour"},
    {kCheck | G | T, 9, 88, 90, 9, IDC_ENABLE_HOURLY, BUTTON, "Enable Hourly Chimes"},
    {kCheck | T, 9, 99, 90, 9, IDC_ENABLE_ALARM, BUTTON, "Enable Alarm Chimes"},
    {kRadio | G | T, 110, 88, 76, 8, IDC_BUILTIN_SOUNDS, BUTTON, "Use Built-In Sounds"},
    {kRadio | T, 110, 98, 97, 9, IDC_USER_SOUNDS, BUTTON, "Use User-Defined Sounds"},
    {kRadio | G | T, 9, 124, 59, 9, IDC_NO_SOUND_CARD, BUTTON, "No Sound Card"},
    {kRadio | T, 9, 138, 49, 9, IDC_SOUND_CARD, BUTTON, "Sound Card"},
    {kPush | G | T, 106, 122, 73, 12, IDC_HOURLY_FILE, BUTTON, ""},
    {kPush | T, 180, 122, 27, 12, IDC_TEST_HOURLY, BUTTON, "<<Test"},
    {kPush | T, 106, 138, 73, 12, IDC_ALARM_FILE, BUTTON, ""},
    {kPush | T, 180, 138, 27, 12, IDC_TEST_ALARM, BUTTON, "<<Test"},
    {kRadio | G | T, 16, 175, 44, 12, IDC_REAL_TIME, BUTTON, "Real-time"},
    {kRadio | T, 81, 175, 54, 12, IDC_FROM_NOW_ON, BUTTON, "From Now On"},
    {kRadio | G | T, 16, 202, 44, 12, IDC_ABSOLUTE, BUTTON, "Absolute"},
    {kRadio | T, 81, 202, 47, 12, IDC_RELATIVE, BUTTON, "Relative"},
    {kRadio | G | T, 144, 165, 60, 10, IDC_ALWAYS_ON_TOP, BUTTON, "Always on Top"},
    {kRadio | T, 144, 175, 65, 10, IDC_NO_DESKTOP_ICON, BUTTON, "No Desktop Icon"},
    {kRadio | T, 144, 185, 65, 10, IDC_NORMAL, BUTTON, "Normal"},
    {kPush | G | T, 140, 198, 35, 12, IDOK, BUTTON, "Set"},
    {kPush | T, 177, 198, 34, 12, IDC_EXIT, BUTTON, "Exit"},
    {kPush | T, 140, 211, 35, 12, IDCANCEL, BUTTON, "Cancel"},
    {kPush | T, 177, 211, 34, 12, IDC_ABOUT, BUTTON, "About..."},
    {kLabel | G, 86, 12, 7, 8, IDC_AMPM_LABEL, STATIC, "M"},
    {kGroupBox | G | BS_LEFTTEXT, 1, -2, 102, 50, 105, BUTTON, "Set Alarm"},
    {kGroupBox | G, 4, 22, 95, 23, 107, BUTTON, "Alarm Chimes"},
    {kGroupBox | G, 5, 6, 90, 16, 104, BUTTON, ""},
    {kGroupBox | G, 105, -2, 106, 50, 106, BUTTON, "Info to Display in Title Bar"},
    {kLabel, 66, 12, 2, 7, -1, STATIC, ":"},
    {kGroupBox | G, 105, 49, 106, 22, 107, BUTTON, "Hourly Chimes"},
    {kGroupBox | G, 1, 49, 102, 22, 107, BUTTON, "Time Format to Use"},
    {kGroupBox | G, 1, 71, 210, 85, 108, BUTTON, "Sound Settings"},
    {kGroupBox | G, 3, 111, 71, 42, 109, BUTTON, "Sound Output"},
    {kGroupBox | G, 104, 76, 105, 35, 110, BUTTON, "Sound Source"},
    {kGroupBox | G, 76, 111, 133, 42, 113, BUTTON, "User-Defined Sound Files"},
    {kLabel | G, 81, 124, 24, 8, IDC_HOURLY_LABEL, STATIC, "Hourly:"},
    {kLabel | G, 84, 139, 20, 8, IDC_ALARM_LABEL, STATIC, "Alarm:"},
    {kBlackFrame | G, 4, 84, 98, 27, -1, STATIC, ""},
    {kGroupBox | G, 141, 156, 69, 41, 111, BUTTON, "Icon Visibility"},
    {kLabel | G, 72, 33, 21, 8, IDC_TIMES_LABEL, STATIC, "Times"},
    {kGroupBox, 1, 156, 138, 66, 112, BUTTON, "Iconic Memory and Resource Display"},
    {kGroupBox, 3, 165, 133, 25, 115, BUTTON, "Display Value"},
    {kGroupBox, 3, 191, 133, 29, 115, BUTTON, "Display Type"},
    {kLabel | G, 19, 12, 37, 7, -1, STATIC, "Alarm time:"},
    {kPush | T | BS_LEFTTEXT, 6, 11, 11, 10, IDC_REMINDER, BUTTON, "!"},
};

// Stops the build when a row is lost or added by accident; a deliberate change has to update this
// number.
static_assert(sizeof kItems / sizeof kItems[0] == 56);

}  // namespace

// Position and size are in dialog units, like the rows. The 212 by 224 area just holds the
// controls: the widest boxes end at x 211 (1 + 210) and the bottom buttons at y 223 (211 + 12).
// The template refers to kItems instead of holding the rows, so that array needs static storage.
const DLGTEMPLATE kSettingsTemplate = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 24, 14, 212, 224, "Settings...", kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};

}  // namespace resources
