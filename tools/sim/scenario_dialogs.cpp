// Dialogs, message boxes and the file picker: input to the active one as the desktop
// would deliver it, pictures of a dialog, and the checks of what is open and what its
// controls hold.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/commdlg/file_picker.h"
#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_frame.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/dialog/message_boxes.h"
#include "platform/gdi/png_writer.h"
#include "platform/win16.h"
#include "sim/scenario_session.h"
#include "sim/scenario_words.h"

namespace sim {
namespace {

// The keys `key` presses, by name.
struct NamedKey {
  const char* name;
  int virtualKey;
};
// Compared, case included, with what is left of the name once a Shift+ or Ctrl+ prefix is taken
// off.
constexpr NamedKey kNamedKeys[] = {
    {"Tab", VK_TAB},       {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Backspace", VK_BACK},
    {"Delete", VK_DELETE}, {"Home", VK_HOME},    {"End", VK_END},       {"Left", VK_LEFT},
    {"Right", VK_RIGHT},   {"Up", VK_UP},        {"Down", VK_DOWN},     {"Space", VK_SPACE},
    {"Insert", VK_INSERT},
};

}  // namespace

// The result is true when input was given to a window; pictures and refused verbs give false.
// *handled tells separately whether the verb belongs here, so a verb that ended in a script error
// still counts as handled.
bool ScenarioSession::dialogVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  if (verb == "pick-file" || verb == "cancel-file") return pickerVerb(w);
  if (verb == "focus" || verb == "keys" || verb == "key" || verb == "close-dialog" ||
      verb == "middle-click") {
    return dialogInput(w);
  }
  if (verb == "png-dialog") {
    std::vector<HWND> dialogs = platform::openDialogWindows();
    // The order of the tests matters: back() needs a non-empty list and w[1] a second word. A
    // picture that cannot be written ends in the same script error.
    if (w.size() != 2 || dialogs.empty() ||
        !platform::writePng(platform::framedWindowPicture(dialogs.back()), w[1])) {
      scriptError("png-dialog FILE with a dialog open", w.size() > 1 ? quote(w[1]) : "nothing");
    }
  } else if (verb == "png-box") {
    std::vector<platform::MessageBoxInfo> boxes = platform::openMessageBoxes();
    if (w.size() != 2 || boxes.empty() ||
        !platform::writePng(platform::framedWindowPicture(boxes.back().window), w[1])) {
      scriptError("png-box FILE with a message box open", w.size() > 1 ? quote(w[1]) : "nothing");
    }
  } else {
    *handled = false;
  }
  return false;
}

// pick-file and cancel-file: the user at the open file picker. A relative path is taken
// from the session's directory; it is typed into the selected name box and confirmed
// with Enter, so a missing file shows the picker's message box as it would for a user.
bool ScenarioSession::pickerVerb(const std::vector<std::string>& w) {
  const std::string& verb = w[0];
  const bool pick = verb == "pick-file";
  // The count includes the verb itself: two words for pick-file, one for cancel-file.
  if (w.size() != (pick ? 2u : 1u)) {
    scriptError(pick ? "pick-file PATH" : "cancel-file alone", std::to_string(w.size() - 1) + " words");
    return false;
  }
  // The picker must also be the active window. A message box it has raised on top of itself makes
  // both verbs fail, so a script has to close that box first.
  const HWND picker = running_ ? platform::openFilePicker() : 0;
  if (picker == 0 || platform::handleForNative(desktop_->activeWindow()) != picker) {
    scriptError("an active file picker for " + quote(verb), picker == 0 ? "none" : "another window on top of it");
    return false;
  }
  if (!pick) {
    // The click is posted to the picker window, not to the button: the point in the button's
    // middle is what tells which control is meant.
    RECT r = platform::dialogControlRect(platform::dialogControl(picker, IDCANCEL));
    LPARAM at = MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
    PostMessage(picker, WM_LBUTTONDOWN, 0, at);
    PostMessage(picker, WM_LBUTTONUP, 0, at);
    return true;
  }
  std::string path = w[1];
  // Only a leading slash counts as absolute. With the settings directory /tmp/s, "a.wav" becomes
  // /tmp/s/a.wav, after symbolic links in the directory part have been resolved.
  if (path.empty() || path[0] != '/') {
    std::error_code ignored;
    path = std::filesystem::weakly_canonical(options_.settingsDirectory, ignored).string() + "/" + path;
  }
  // Comes before the typing because the characters below are addressed to the picker and name no
  // control; the focus has to point them to the name box.
  platform::focusAsTab(platform::dialogControl(picker, platform::kPickerNameId));
  // One message for each code point, not for each byte. The first parameter keeps the low 16 bits
  // and the second the whole value: U+1F514 goes as 0xF514 and 0x1F514, while U+00E9 is the same
  // in both.
  for (char32_t c : platform::decodeUtf8(path)) {
    PostMessage(picker, WM_CHAR, static_cast<WPARAM>(c & 0xFFFF), static_cast<LPARAM>(c));
  }
  PostMessage(picker, WM_KEYDOWN, VK_RETURN, 0);
  PostMessage(picker, WM_KEYUP, VK_RETURN, 0);
  return true;
}

// Gives 0 when the active window is not in the list of open dialogs, even if dialogs are open
// beneath it. Input verbs therefore cannot reach a dialog that another window covers.
HWND ScenarioSession::activeDialog() const {
  HWND active = platform::handleForNative(desktop_->activeWindow());
  for (HWND dialog : platform::openDialogWindows()) {
    if (dialog == active) return dialog;
  }
  return 0;
}

// focus, keys, key and close-dialog: input to the active dialog (keys and close also to
// an active message box), posted as the desktop would deliver it.
bool ScenarioSession::dialogInput(const std::vector<std::string>& w) {
  const std::string& verb = w[0];
  if (!running_) {
    scriptError("a running program for " + quote(verb), "none");
    return false;
  }
  HWND active = platform::handleForNative(desktop_->activeWindow());
  bool box = false;
  // A box is looked up apart from the dialogs because keys, key and close-dialog accept either one
  // through target, while focus and middle-click look for a control in dialog.
  for (const platform::MessageBoxInfo& info : platform::openMessageBoxes()) box = box || info.window == active;
  HWND dialog = activeDialog();
  HWND target = box ? active : dialog;
  if (target == 0) {
    scriptError("an active dialog or message box for " + quote(verb), "none");
    return false;
  }
  if (verb == "close-dialog") {
    if (w.size() != 1) {
      scriptError("close-dialog alone", std::to_string(w.size() - 1) + " words after it");
      return false;
    }
    // Posted rather than sent, so this returns before the window has dealt with the close; the
    // program handles it when it next takes messages from its queue.
    return PostMessage(target, WM_CLOSE, 0, 0) != FALSE;
  }
  if (verb == "middle-click") {
    long n = 0;
    HWND control = 0;
    // control stays 0 for a missing or malformed number, for an active box without a dialog and
    // for an unknown id, so the one error below covers them all.
    if (w.size() == 2 && parseInt(w[1], &n) && dialog != 0)
      control = platform::dialogControl(dialog, static_cast<int>(n));
    if (control == 0) {
      scriptError("middle-click ID of a control of the active dialog", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    RECT r = platform::dialogControlRect(control);
    LPARAM at = MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
    PostMessage(dialog, WM_MBUTTONDOWN, 0, at);
    PostMessage(dialog, WM_MBUTTONUP, 0, at);
    return true;
  }
  if (verb == "focus") {
    long n = 0;
    if (w.size() != 2 || !parseInt(w[1], &n)) {
      scriptError("focus ID", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    // The lookup is skipped without an active dialog, and the error then says that a message box
    // is in front instead of naming a missing control.
    HWND control = dialog == 0 ? 0 : platform::dialogControl(dialog, static_cast<int>(n));
    if (control == 0) {
      scriptError("control " + w[1] + " of the active dialog",
                  dialog == 0 ? "a message box"
                              : "no control " + w[1] + " in dialog " + quote(platform::windowTitle(dialog)));
      return false;
    }
    // A user could not reach such a control with Tab, so the script is refused rather than given a
    // focus that cannot occur on the desktop.
    if (!IsWindowEnabled(control) || !IsWindowVisible(control)) {
      scriptError("an enabled control " + w[1] + " to focus", "a disabled or hidden one");
      return false;
    }
    platform::focusAsTab(control);
    return true;
  }
  if (verb == "keys") {
    if (w.size() != 2) {
      scriptError("keys TEXT", std::to_string(w.size() - 1) + " words");
      return false;
    }
    // Sends characters without key-down or key-up messages, encoded as in pickerVerb; named keys
    // and shortcuts go through the verb `key`.
    for (char32_t c : platform::decodeUtf8(w[1])) {
      PostMessage(target, WM_CHAR, static_cast<WPARAM>(c & 0xFFFF), static_cast<LPARAM>(c));
    }
    return true;
  }
  // key NAME
  std::string name = w.size() == 2 ? w[1] : "";
  // Exactly one byte may follow the prefix: Alt+O posts the system character 'O', in the case
  // written. A longer name such as Alt+Tab falls through, matches no named key and ends in the
  // script error below.
  if (name.size() == 5 && name.compare(0, 4, "Alt+") == 0) {
    PostMessage(target, WM_SYSKEYDOWN, VK_MENU, 0);
    PostMessage(target, WM_SYSCHAR, static_cast<WPARAM>(static_cast<unsigned char>(name[4])), 0);
    PostMessage(target, WM_KEYUP, VK_MENU, 0);
    return true;
  }
  // Comparing from position 0 is fine for short names too, even the empty one, which simply does
  // not match. One prefix is taken off at most: Shift+Ctrl+A leaves "Ctrl+A" as the base, which is
  // no key.
  bool shift = name.compare(0, 6, "Shift+") == 0;
  bool control = !shift && name.compare(0, 5, "Ctrl+") == 0;
  std::string base = shift ? name.substr(6) : control ? name.substr(5) : name;
  int virtualKey = 0;
  for (const NamedKey& key : kNamedKeys) {
    if (base == key.name) virtualKey = key.virtualKey;
  }
  // The virtual key of a letter is its capital's ASCII code, so Ctrl+C gives 67. Without Ctrl a
  // lone letter stays 0 and is refused, and so is a small letter.
  if (control && base.size() == 1 && base[0] >= 'A' && base[0] <= 'Z') virtualKey = base[0];
  // The keys that mean something with Shift or Ctrl held.
  const bool shiftable = virtualKey == VK_TAB || virtualKey == VK_HOME || virtualKey == VK_END ||
                         (virtualKey >= VK_LEFT && virtualKey <= VK_DOWN) ||
                         virtualKey == VK_DELETE || virtualKey == VK_INSERT;
  // The last part lets Ctrl go with Insert or a single letter. Ctrl+C passes because 67 equals its
  // base character; Ctrl+Home fails because its base has four characters, although Home by itself
  // is a known key.
  if (virtualKey == 0 || (shift && !shiftable) ||
      (control && virtualKey != VK_INSERT && (base.size() != 1 || virtualKey != base[0]))) {
    scriptError("key Tab, Enter, Escape, Backspace, Delete, Insert, Home, End, Left, Right, Up, Down, "
                "Space; Shift+ with Tab, Delete, Insert or a movement key; Ctrl+Insert, "
                "Ctrl+LETTER or Alt+LETTER",
                w.size() > 1 ? quote(w[1]) : "nothing");
    return false;
  }
  const int modifier = shift ? VK_SHIFT : control ? VK_CONTROL : 0;
  // The modifier goes down before the key and up after it, so that the window meets the key while
  // the modifier is held and no modifier stays down for the next verb.
  if (modifier != 0) PostMessage(target, WM_KEYDOWN, static_cast<WPARAM>(modifier), 0);
  PostMessage(target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
  // Space is the one named key that also gets a character message, placed between its down and up
  // messages.
  if (virtualKey == VK_SPACE && !control) PostMessage(target, WM_CHAR, ' ', ' ');
  PostMessage(target, WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
  if (modifier != 0) PostMessage(target, WM_KEYUP, static_cast<WPARAM>(modifier), 0);
  return true;
}

// click ID: a click on the OK button of the active message box, or a real click on a
// control of the active dialog.
bool ScenarioSession::clickControl(const std::vector<std::string>& w) {
  long n = 0;
  if (w.size() != 2 || !parseInt(w[1], &n)) {
    scriptError("click ID", w.size() > 1 ? quote(w[1]) : "nothing");
    return false;
  }
  // Message boxes are tried first. With one active, the function returns inside the loop, and no
  // control of a dialog beneath it can be clicked.
  HWND active = platform::handleForNative(desktop_->activeWindow());
  for (const platform::MessageBoxInfo& box : platform::openMessageBoxes()) {
    if (box.window != active) continue;
    if (n != IDOK) {
      scriptError("the control id of the box's OK button (1)", std::to_string(n));
      return false;
    }
    // The box gets the button's command directly, so no position is needed, unlike the mouse click
    // on a dialog's control below.
    return PostMessage(active, WM_COMMAND, IDOK, 0) != FALSE;
  }
  HWND dialog = activeDialog();
  if (dialog == 0) {
    scriptError("an active dialog or message box", "none");
    return false;
  }
  // Unlike focus, this does not ask whether the control is enabled or visible; the click is posted
  // either way.
  HWND control = platform::dialogControl(dialog, static_cast<int>(n));
  if (control == 0) {
    scriptError("control " + w[1] + " of the active dialog",
                "no control " + w[1] + " in dialog " + quote(platform::windowTitle(dialog)));
    return false;
  }
  // A real click: the button goes down and up over the control's middle.
  RECT r = platform::dialogControlRect(control);
  // The middle is rounded by integer division: edges at 10 and 61 give 35. The x coordinate goes
  // into the low word and y into the high word, as mouse messages expect.
  LPARAM at = MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
  PostMessage(dialog, WM_LBUTTONDOWN, 0, at);
  PostMessage(dialog, WM_LBUTTONUP, 0, at);
  return true;
}

// Each branch that recognises its check ends in one outcome: pass, fail when the program's state
// differs, or scriptError when the check is badly written. w must hold at least two words, the
// verb and the check's name.
void ScenarioSession::dialogCheck(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& what = w[1];
  // Counts the words after the check's name, so `expect text 5 hello` gives 2. The branches test
  // it before they read w[2] or w[3].
  std::size_t args = w.size() - 2;
  auto usage = [&](const std::string& form) {
    scriptError("expect " + form, std::to_string(args) + " words");
  };
  long n = 0;
  bool flag = false;

  // Other forms of `visible` do not match here and reach the end with *handled false, which leaves
  // them to the caller.
  if (what == "visible" && args == 2 && w[2] == "dialog") {
    // The innermost open dialog as the desktop shows it.
    if (!parseYesNo(w[3], &flag)) return usage("visible dialog yes|no");
    std::vector<HWND> dialogs = platform::openDialogWindows();
    if (dialogs.empty()) return fail("visible " + w[3], "no dialog open");
    // Asks the simulated desktop for its own record of the window, not the program; a window
    // without a record fails the check whether yes or no was expected.
    const auto* s = desktop_->state(platform::nativeForHandle(dialogs.back()));
    if (s == nullptr) return fail("visible " + w[3], "no dialog window");
    return s->shown == flag ? pass() : fail("visible " + w[3], yesNo(s->shown));
  }
  if (what == "box" || what == "no-box") {
    std::vector<platform::MessageBoxInfo> boxes = platform::openMessageBoxes();
    if (what == "no-box") {
      if (args != 0) return usage("no-box");
      return boxes.empty() ? pass()
                           : fail("no box", "box " + quote(platform::windowTitle(boxes.back().window)));
    }
    if (args != 2) return usage("box CAPTION TEXT");
    if (boxes.empty()) return fail("box " + quote(w[2]) + " " + quote(w[3]), "no box");
    std::string caption = platform::windowTitle(boxes.back().window);
    const std::string& text = boxes.back().text;
    // Caption and text must both match exactly, and only the last box in the list is compared,
    // even if others are open.
    bool ok = caption == w[2] && text == w[3];
    return ok ? pass()
              : fail("box " + quote(w[2]) + " " + quote(w[3]), "box " + quote(caption) + " " + quote(text));
  }
  if (what == "box-size") {
    long width = 0, height = 0;
    if (args != 2 || !parseInt(w[2], &width) || !parseInt(w[3], &height)) return usage("box-size W H");
    std::vector<platform::MessageBoxInfo> boxes = platform::openMessageBoxes();
    if (boxes.empty()) return fail("box-size " + w[2] + " " + w[3], "no box");
    RECT rect;
    GetWindowRect(boxes.back().window, &rect);
    // The size is that of the whole window with its frame, not of its client area: edges at 100
    // and 340 make a width of 240.
    std::string got = std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top);
    bool ok = rect.right - rect.left == width && rect.bottom - rect.top == height;
    return ok ? pass() : fail("box-size " + w[2] + " " + w[3], got);
  }
  if (what == "dialog" || what == "no-dialog") {
    std::vector<HWND> dialogs = platform::openDialogWindows();
    if (what == "no-dialog") {
      if (args != 0) return usage("no-dialog");
      return dialogs.empty() ? pass()
                             : fail("no dialog", "dialog " + quote(platform::windowTitle(dialogs.back())));
    }
    if (args != 1) return usage("dialog CAPTION");
    if (dialogs.empty()) return fail("dialog " + quote(w[2]), "no dialog");
    std::string caption = platform::windowTitle(dialogs.back());
    return caption == w[2] ? pass() : fail("dialog " + quote(w[2]), "dialog " + quote(caption));
  }
  if (what == "dialog-pos") {
    long x = 0, y = 0;
    if (args != 2 || !parseInt(w[2], &x) || !parseInt(w[3], &y)) return usage("dialog-pos X Y");
    std::vector<HWND> dialogs = platform::openDialogWindows();
    if (dialogs.empty()) return fail("dialog-pos " + w[2] + " " + w[3], "no dialog");
    RECT rect;
    GetWindowRect(dialogs.back(), &rect);
    // This is the outer top left corner in screen coordinates, frame included.
    std::string got = std::to_string(rect.left) + " " + std::to_string(rect.top);
    bool ok = rect.left == x && rect.top == y;
    return ok ? pass() : fail("dialog-pos " + w[2] + " " + w[3], got);
  }
  if (what == "text" || what == "checked" || what == "enabled") {
    bool isText = what == "text";
    // For `text` the fourth word is taken as it stands, so even "yes" is plain text there; the
    // other two checks need it to parse as yes or no.
    if (args != 2 || !parseInt(w[2], &n) || (!isText && !parseYesNo(w[3], &flag))) {
      return usage(what + (isText ? " ID TEXT" : " ID yes|no"));
    }
    std::string expected = what + " " + w[2] + " " + (isText ? quote(w[3]) : w[3]);
    // Looks at the last open dialog, not the active one, so a control can still be checked while a
    // message box lies on top, when focus and click cannot reach it.
    std::vector<HWND> dialogs = platform::openDialogWindows();
    if (dialogs.empty()) return fail(expected, "no dialog");
    HWND control = platform::dialogControl(dialogs.back(), static_cast<int>(n));
    if (control == 0) {
      return fail(expected, "no control " + w[2] + " in dialog " + quote(platform::windowTitle(dialogs.back())));
    }
    if (isText) {
      std::string text = platform::windowTitle(control);
      return text == w[3] ? pass() : fail(expected, quote(text));
    }
    // Only the fully checked state counts as yes; a three-state box in its indeterminate state
    // gives no. The message is sent, not posted, because its answer is needed here.
    bool got = what == "checked" ? SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED
                                 : IsWindowEnabled(control) != FALSE;
    return got == flag ? pass() : fail(expected, yesNo(got));
  }
  *handled = false;
}

}  // namespace sim
