/*
 * Defines small dialog templates in memory, registers them as resources and drives modal dialogs
 * built from them. DialogBox blocks its caller, so a test hands over a list of steps, and an input
 * hook runs one of them each time the message loop has nothing left to do. The typing, key and
 * mouse helpers only post messages, so their effect is to be looked at in a later step. The dialog
 * procedure is static, and so are the command log, the handler and the WM_INITDIALOG result it
 * uses; SetUp resets them before each test.
 */
#include "platform/dialog/dialog_fixture.h"

#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/kernel/resource_table.h"
#include "resources/icons.h"

namespace testing_support {
namespace {

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kGroup = WS_GROUP;

// Places and sizes are in dialog units. WS_GROUP opens a group that runs up to the next item
// carrying it, so the three radio buttons form one group, closed by the check box. The order
// matters as well: the mnemonic of "&Name:" leads to the edit field right after it. The default
// button is deliberately not IDOK, so the two can be told apart.
const DLGITEMTEMPLATE kFormItems[] = {
    {ES_LEFT | WS_BORDER | kGroup | kTab, 4, 4, 80, 12, kEditHello, "EDIT", "hello"},
    {ES_UPPERCASE | kGroup | kTab, 4, 18, 40, 10, kEditUpper, "EDIT", ""},
    {BS_AUTORADIOBUTTON | kGroup | kTab, 4, 30, 60, 10, kRadioAlpha, "BUTTON", "&Alpha"},
    {BS_AUTORADIOBUTTON | kTab, 4, 40, 60, 10, kRadioBeta, "BUTTON", "&Beta"},
    {BS_AUTORADIOBUTTON | kTab, 4, 50, 60, 10, kRadioGamma, "BUTTON", "Gamma"},
    {BS_AUTOCHECKBOX | kGroup | kTab, 4, 62, 60, 10, kCheck, "BUTTON", "&Check"},
    {SS_LEFT | kGroup, 4, 74, 30, 8, -1, "STATIC", "&Name:"},
    {ES_LEFT | WS_BORDER | kTab, 36, 72, 60, 12, kEditLabelled, "EDIT", "x"},
    {BS_PUSHBUTTON | kGroup | kTab, 4, 90, 40, 14, IDOK, "BUTTON", "&OK"},
    {BS_PUSHBUTTON | kTab, 48, 90, 40, 14, IDCANCEL, "BUTTON", "Cancel"},
    {BS_DEFPUSHBUTTON | kTab, 92, 90, 40, 14, kDefault, "BUTTON", "&Default"},
    {BS_GROUPBOX | kGroup, 2, 26, 70, 36, -1, "BUTTON", "Choice"},
};
const DLGTEMPLATE kForm{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 140, 110, "Form",
                        kFormItems, sizeof kFormItems / sizeof kFormItems[0]};

// No default push button: Enter on a non-button sends IDOK.
const DLGITEMTEMPLATE kPlainItems[] = {
    {ES_LEFT | WS_BORDER | kGroup | kTab, 4, 4, 80, 12, kEditHello, "EDIT", "hello"},
    {BS_PUSHBUTTON | kGroup | kTab, 4, 20, 40, 14, IDOK, "BUTTON", "OK"},
    {BS_PUSHBUTTON | kTab, 48, 20, 40, 14, IDCANCEL, "BUTTON", "Cancel"},
};
const DLGTEMPLATE kPlain{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 100, 40, "Plain",
                         kPlainItems, sizeof kPlainItems / sizeof kPlainItems[0]};

// Shares its items and size with the plain dialog; only WS_THICKFRAME differs, so a difference
// between their pictures comes from the frame.
const DLGTEMPLATE kSizing{WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_THICKFRAME, 0, 0, 100, 40,
                          "Sizing", kPlainItems, sizeof kPlainItems / sizeof kPlainItems[0]};

// LBS_NOTIFY makes the list box report selection changes to the dialog as WM_COMMAND, which puts
// them in the command log.
const DLGITEMTEMPLATE kListItems[] = {
    {WS_BORDER | WS_VSCROLL | LBS_NOTIFY | kGroup | kTab, 4, 4, 80, 40, kList, "LISTBOX", ""},
    {BS_PUSHBUTTON | kGroup | kTab, 4, 50, 40, 14, IDOK, "BUTTON", "OK"},
};
const DLGTEMPLATE kListDialog{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 100, 70, "List",
                              kListItems, sizeof kListItems / sizeof kListItems[0]};

// "R&B" stands right before the edit field, so if its "&" were taken for a mnemonic, the key b
// would move the focus there. The OK button is the first tab stop and holds the focus until then.
const DLGITEMTEMPLATE kStaticItems[] = {
    {SS_ICON, 4, 4, 8, 8, kIcon, "STATIC", "HORLOG"},
    {BS_PUSHBUTTON | kGroup | kTab, 4, 56, 40, 14, IDOK, "BUTTON", "OK"},
    {SS_LEFT | SS_NOPREFIX | kGroup, 4, 30, 60, 8, kNoPrefix, "STATIC", "R&B"},
    {ES_LEFT | WS_BORDER | kTab, 4, 40, 60, 12, kEditHello, "EDIT", "hello"},
};
const DLGTEMPLATE kStaticDialog{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 100, 80, "Statics",
                                kStaticItems, sizeof kStaticItems / sizeof kStaticItems[0]};

// The text has 25 characters. Its table entry leaves out the terminating zero, so a reader has to
// go by the size.
const char kFilterText[] = "Sound Files(*.WAV)|*.wav|";

// A template entry covers only the DLGTEMPLATE itself, which points to its item array, so both
// need to stay alive as long as the table is in use. Here they are all static.
const platform::ResourceEntry kResources[] = {
    {"DIALOG", "FORM", reinterpret_cast<const std::uint8_t*>(&kForm), sizeof kForm},
    {"DIALOG", "PLAIN", reinterpret_cast<const std::uint8_t*>(&kPlain), sizeof kPlain},
    {"DIALOG", "SIZING", reinterpret_cast<const std::uint8_t*>(&kSizing), sizeof kSizing},
    {"DIALOG", "LIST", reinterpret_cast<const std::uint8_t*>(&kListDialog), sizeof kListDialog},
    {"DIALOG", "STATICS", reinterpret_cast<const std::uint8_t*>(&kStaticDialog), sizeof kStaticDialog},
    {"ICON", "HORLOG", resources::kIconHorlog, resources::kIconHorlogSize},
    {"STRING", "1", reinterpret_cast<const std::uint8_t*>(kFilterText), sizeof kFilterText - 1},
};

}  // namespace

std::vector<Command> DialogTest::commands;
std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> DialogTest::dialogHandler;
BOOL DialogTest::initResult = TRUE;

// The static members outlive the test object. A handler left from an earlier test could still
// refer to that test's local variables, so it is dropped here.
void DialogTest::SetUp() {
  DesktopTest::SetUp();
  platform::registerResourceTable(kResources, sizeof kResources / sizeof kResources[0]);
  commands.clear();
  dialogHandler = nullptr;
  initResult = TRUE;
}

// Commands are logged before the handler sees them, so the log is complete even when the handler
// deals with one. wParam is the control's id and the high word of lParam the notification code. A
// handler that returns FALSE falls through to the defaults, so it cannot force FALSE for
// WM_INITDIALOG; initResult does that.
BOOL DialogTest::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commands.push_back(Command{wParam, HIWORD(lParam)});
  if (dialogHandler) {
    BOOL handled = dialogHandler(dialog, message, wParam, lParam);
    if (handled) return handled;
  }
  if (message == WM_INITDIALOG) return initResult;
  return FALSE;
}

// Returns what DialogBox returns: the value a step gave to EndDialog, 99 if the steps ran out with
// the dialog still open, or -1 for an unknown template.
int DialogTest::runDialog(const char* name, std::vector<std::function<void(HWND)>> steps,
                          HWND owner) {
  std::size_t next = 0;
  desktop->setInputHook([&] {
    std::vector<HWND> open = platform::openDialogWindows();
    // The last entry is taken as the current dialog; a step gets 0 if none is open.
    HWND dialog = open.empty() ? 0 : open.back();
    // Every step ends with a message, so that the loop wakes up and looks again.
    if (next < steps.size()) {
      // The index moves on before the step runs, so if a step starts a message loop of its own,
      // the hook continues there with the following step instead of repeating this one.
      steps[next++](dialog);
      PostMessage(dialog, WM_NULL, 0, 0);
      return;
    }
    if (dialog != 0) {
      EndDialog(dialog, 99);
      PostMessage(dialog, WM_NULL, 0, 0);
      return;
    }
    // Without the quit message the loop would wait forever, and the test would hang instead of
    // failing.
    ADD_FAILURE() << "the program waits with no dialog open";
    PostQuitMessage(0);
  });
  return DialogBox(1, name, owner, procedure);
}

// Posts one WM_CHAR for each code point, not for each byte. wParam holds just the low 16 bits, so
// lParam carries the whole value: U+1F550 goes out as 0xF550 and 0x1F550.
void DialogTest::type(HWND dialog, const std::string& text) {
  for (char32_t c : platform::decodeUtf8(text)) {
    PostMessage(dialog, WM_CHAR, static_cast<WPARAM>(c & 0xFFFF), static_cast<LPARAM>(c));
  }
}

// Shift goes down before the key and up after it, so the key is handled while Shift counts as
// held.
void DialogTest::press(HWND dialog, int virtualKey, bool shift) {
  if (shift) PostMessage(dialog, WM_KEYDOWN, VK_SHIFT, 0);
  PostMessage(dialog, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
  PostMessage(dialog, WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
  if (shift) PostMessage(dialog, WM_KEYUP, VK_SHIFT, 0);
}

// Aims at the middle of the control and posts to the dialog, which has to find the control itself.
// On the form, Cancel covers 96 to 176 across and 180 to 208 down, so the click lands at (136,
// 194).
void DialogTest::click(HWND dialog, int id) {
  RECT r = platform::dialogControlRect(GetDlgItem(dialog, id));
  LPARAM at = MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
  PostMessage(dialog, WM_LBUTTONDOWN, 0, at);
  PostMessage(dialog, WM_LBUTTONUP, 0, at);
}

// Text beyond 511 bytes is cut to fit the buffer.
std::string DialogTest::text(HWND dialog, int id) {
  char buffer[512];
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// Gives 0 when no control has the focus.
int DialogTest::focusedId(HWND dialog) { return GetDlgCtrlID(platform::dialogFocus(dialog)); }

}  // namespace testing_support
