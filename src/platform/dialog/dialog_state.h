// The dialog manager's records: one OpenDialog per running DialogBox (innermost last) and
// one Control per child window it made from the template. Both live exactly as long as
// their DialogBox call runs; the control windows are ordinary windows of the window
// manager (without a native window of their own) whose procedures find their record
// here. Internal to src/platform/dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform {

enum class ControlKind {
  PushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  Edit,
  StaticText,
  StaticIcon,
  StaticFrame,
  ListBox
};

struct Control {
  HWND window = 0;
  HWND dialog = 0;
  int id = 0;
  ControlKind kind = ControlKind::StaticText;
  DWORD style = 0;  // as in the template
  RECT rect;        // in the dialog's client area
  // Buttons.
  bool automatic = false;   // automatic check box or radio button
  bool isDefault = false;   // BS_DEFPUSHBUTTON
  UINT checked = 0;
  bool pressed = false;     // held down by the mouse
  // Edit fields. Positions count characters; the caret is at selectionEnd.
  std::u32string text;
  int selectionStart = 0;
  int selectionEnd = 0;
  bool modified = false;
  int limit = 0;            // 0: no limit
  int scrollX = 0;          // pixels of text scrolled out at the left
  // Static icons.
  HICON icon = 0;
  // List boxes.
  std::vector<std::string> items;
  int current = -1;
  int top = 0;
};

struct OpenDialog {
  HWND window = 0;
  HWND owner = 0;
  DialogProcedure procedure = nullptr;
  std::vector<std::unique_ptr<Control>> controls;  // template order
  HWND focus = 0;
  bool ended = false;
  int result = 0;
  bool dirty = false;  // painted since last presented
};

// Open dialogs, innermost last.
std::vector<OpenDialog*>& openDialogList();
OpenDialog* findDialog(HWND window);
// The control record of a child window of an open dialog; null for any other window.
Control* findControl(HWND window);
OpenDialog* dialogOfControl(const Control& control);
Control* controlById(OpenDialog& dialog, int id);

// The dialog manager's own handling of the keyboard, before a message reaches a window:
// true when it took the message.
bool handleDialogKey(OpenDialog& dialog, const MSG& msg);

// Focus within a dialog. `byTab` selects an edit field's whole text as Tab does.
void focusControl(OpenDialog& dialog, HWND control, bool byTab);

// Painting: the whole client area, or one control (its rectangle repainted from the face).
void paintDialog(OpenDialog& dialog);
void paintControl(Control& control);
// Hands the dialogs' new pixels to the backend.
void presentDirtyDialogs();

// Window procedures of the controls.
LRESULT buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT staticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends WM_COMMAND with a control's id and notification code to its dialog.
void notifyParent(const Control& control, UINT code);

// Clicks a button as the user does (mouse, Space, Alt+letter): an automatic check box
// toggles, an automatic radio button checks itself and clears its group, then BN_CLICKED.
void clickButton(Control& control);

// Text arguments of SendTextMessage / SendBufferMessage, for the procedure that takes
// the message: null when the message was sent without one.
const char* takeTextArgument();
char* takeBufferArgument();

// Edit fields.
void setEditText(Control& control, const std::string& text);
int editCharacterAt(const Control& control, int x);  // x in the dialog's client area
// The user ended a selection with the mouse: it becomes the primary selection.
void editSelectionMade(const Control& control);
// A middle click at x: the caret goes there and the primary selection is pasted.
void pastePrimaryAt(Control& control, int x);

// Painting of each kind into the dialog's surface.
void paintButton(Control& control, bool focused, bool showsDefault);
void paintEdit(Control& control, bool focused);
void paintStatic(Control& control);
void paintListBox(Control& control, bool focused);

// The lines a static text control of that width shows.
std::vector<std::string> wrapStaticText(const std::string& text, int width,
                                        bool mnemonics = true);

// A one-line text in two columns: words, a run of two or more blanks, words ("- Always on
// Top      - keep Horlogix above..."). False when the text has no such run.
struct TextColumns {
  std::string first;
  std::string blanks;
  std::string second;
};
bool splitColumns(const std::string& text, TextColumns* out);
// Where the second columns of a stack of such texts start, from the left edge: after the
// widest first column by the narrowest run of blanks among them, so they line up in any
// face (the blanks were counted for another one).
int secondColumnStop(const std::vector<TextColumns>& stack, bool mnemonics = true);

}  // namespace platform
