#include "sim/scenario_session.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dialog/message_boxes.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_frame.h"
#include "platform/commdlg/file_picker.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/core/process_end.h"
#include "platform/core/system_menu.h"
#include "platform/core/timers.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/gdi/png_writer.h"
#include "platform/kernel/profile_file.h"
#include "platform/session/session.h"
#include "platform/win16.h"
#include "shell/shell.h"
#include "sim/wave_file_writer.h"
#include "state/program_state.h"

namespace sim {
namespace {

constexpr UINT kReloadSettingsMessage = 7000;
constexpr const char* kIniName = "horlogix.ini";

// Thrown out of the input hook when the script has no more lines: it unwinds the
// program out of WinMain, so nothing more runs and nothing more is saved.
struct ScriptEnded {};

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

bool parseInt(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  *value = v;
  return true;
}

bool parseTime(const std::string& text, int* h, int* m, int* s) {
  int hh = 0, mm = 0, ss = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &hh, &mm, &ss, &tail) != 3) return false;
  if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return false;
  *h = hh;
  *m = mm;
  *s = ss;
  return true;
}

bool parseYesNo(const std::string& text, bool* value) {
  if (text == "yes") {
    *value = true;
    return true;
  }
  if (text == "no") {
    *value = false;
    return true;
  }
  return false;
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

std::string joinQuoted(const std::vector<std::string>& items) {
  if (items.empty()) return "nothing";
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ' ';
    out += quote(item);
  }
  return out;
}

std::string colourText(std::uint32_t rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06X", rgb & 0xFFFFFF);
  return buffer;
}

const platform::OpaqueText* boxText(const platform::Surface& surface, RECT box) {
  for (const platform::OpaqueText& t : surface.opaqueTexts) {
    if (t.box.left == box.left && t.box.top == box.top && t.box.right == box.right &&
        t.box.bottom == box.bottom) {
      return &t;
    }
  }
  return nullptr;
}

bool readWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

}  // namespace

ScenarioSession::ScenarioSession(std::string scriptName, std::vector<ScriptLine> lines,
                                 SessionOptions options, std::ostream& out)
    : scriptName_(std::move(scriptName)),
      lines_(std::move(lines)),
      options_(std::move(options)),
      out_(out) {}

SessionResult ScenarioSession::run() {
  auto desktop = std::make_unique<platform::HeadlessDesktop>();
  desktop_ = desktop.get();
  platform::installBackend(std::move(desktop));
  desktop_->setInputHook([this] { onProgramIdle(); });
  while (runUntilInput()) {
    // Input lines outside a running program (a tick before start) have done their work.
  }
  writeIconAtEnd();
  platform::endProgramProcess();
  for (auto& other : others_) {
    std::string ended = other->finish();
    if (!ended.empty()) fail("instance " + other->name() + " to end with its input", ended);
  }
  if (options_.instanceCapture != nullptr) replyToScript();
  return result_;
}

bool ScenarioSession::runUntilInput() {
  if (options_.instanceCapture != nullptr) return runStreamedUntilInput();
  while (next_ < lines_.size()) {
    const ScriptLine& line = lines_[next_++];
    currentLine_ = line.number;
    if (runLine(line)) return true;
  }
  return false;
}

// Another instance: each line comes from the script's runner, and is answered once it
// has run and the program is idle again (or has ended).
bool ScenarioSession::runStreamedUntilInput() {
  for (;;) {
    if (replyDue_) replyToScript();
    std::string text;
    if (!std::getline(std::cin, text)) return false;
    char* rest = nullptr;
    long number = std::strtol(text.c_str(), &rest, 10);
    ScriptLine line = parseLine(rest, static_cast<int>(number));
    currentLine_ = line.number;
    replyDue_ = true;
    if (line.words.empty() && line.error.empty()) continue;
    if (runLine(line)) return true;
  }
}

void ScenarioSession::replyToScript() {
  replyDue_ = false;
  std::istringstream failures(options_.instanceCapture->str());
  options_.instanceCapture->str("");
  std::string failure;
  while (std::getline(failures, failure)) std::cout << "! " << failure << "\n";
  std::cout << ". " << result_.passed - replied_.passed << " " << result_.failed - replied_.failed
            << " " << (running_ ? 1 : 0) << std::endl;
  replied_ = result_;
}

void ScenarioSession::onProgramIdle() {
  if (churnOnce()) return;
  if (pendingTicks_ > 0 && tickOnce()) return;
  if (!runUntilInput()) {
    writeIconAtEnd();
    throw ScriptEnded{};
  }
}

// The --png picture: the icon as the script leaves it, while the program still runs.
void ScenarioSession::writeIconAtEnd() {
  if (options_.pngAtEnd.empty() || pngWritten_) return;
  pngWritten_ = true;
  const platform::Surface* surface = platform::windowSurface(iconWindow());
  if (surface == nullptr) {
    out_ << scriptName_ << ": no icon to write to " << options_.pngAtEnd
         << " (the program is not running at the end of the script)\n";
  } else if (!platform::writePng(*surface, options_.pngAtEnd)) {
    out_ << scriptName_ << ": could not write the icon to " << options_.pngAtEnd << "\n";
  }
}

// One tick: deliver a waiting timer message, or move the clock to the next due time
// and deliver that one. Returns whether the program was given a message.
bool ScenarioSession::tickOnce() {
  while (pendingTicks_ > 0) {
    --pendingTicks_;
    std::int64_t now = desktop_->nowMs();
    if (!platform::updateTimers(now)) {
      std::int64_t due = platform::nextTimerDueMs();
      if (due == platform::kNoDeadline) {
        desktop_->advanceClockMs(1000);
        continue;
      }
      desktop_->setClockMs(due);
      platform::updateTimers(due);
    }
    desktop_->releaseTimer();
    return true;
  }
  return false;
}

// One window of a `churn`: the one that had its tick goes, the next appears, becomes
// active and gets one tick. Returns whether the program was given a message.
bool ScenarioSession::churnOnce() {
  if (churnWindow_ != 0) {
    desktop_->destroyForeign(churnWindow_);
    churnWindow_ = 0;
  }
  while (churnLeft_ > 0) {
    --churnLeft_;
    churnWindow_ = desktop_->addForeignWindow("Churn " + std::to_string(churnLeft_));
    desktop_->activate(churnWindow_);
    pendingTicks_ = 1;
    if (tickOnce()) return true;
    desktop_->destroyForeign(churnWindow_);
    churnWindow_ = 0;
  }
  return false;
}

void ScenarioSession::start() {
  if (running_) {
    scriptError("start while the program is not running", "a running program");
    return;
  }
  ResetProgramState();
  platform::setTimersFail(noTimers_);
  // The simulated desktop's session tells whether another instance runs.
  HINSTANCE previousInstance = 0;
  if (!options_.desktopName.empty()) {
    std::string problem;
    previousInstance = platform::session::join(
        {options_.desktopName, options_.runtimeDirectory}, &problem);
    if (!problem.empty()) out_ << scriptName_ << ":" << currentLine_ << ": session: " << problem << "\n";
  }
  running_ = true;
  exited_ = false;
  char commandLine[] = "";
  try {
    exitCode_ = WinMain(1, previousInstance, commandLine, SW_SHOWNORMAL);
    exited_ = true;
  } catch (const ScriptEnded&) {
    // The script ran out while the program ran: it is ended without further messages.
  }
  running_ = false;
  platform::endProgramProcess();
}

// "$SESSION" in any word stands for the session's settings directory (the working
// directory while the script runs), so that scripts can name the full paths the
// program makes of relative ones.
std::vector<std::string> ScenarioSession::substituted(const std::vector<std::string>& words) const {
  std::vector<std::string> out = words;
  std::error_code ignored;
  const std::string session =
      std::filesystem::weakly_canonical(options_.settingsDirectory, ignored).string();
  for (std::string& word : out) {
    for (std::size_t at = word.find("$SESSION"); at != std::string::npos;
         at = word.find("$SESSION", at + session.size()))
      word.replace(at, 8, session);
  }
  return out;
}

bool ScenarioSession::runLine(const ScriptLine& line) {
  if (!line.error.empty()) {
    scriptError(line.error, "end of line");
    return false;
  }
  const std::vector<std::string> w = substituted(line.words);
  if (w[0] == "expect") {
    check(w);
    return false;
  }
  bool handled = false;
  bool input = stageVerb(w, &handled);
  if (handled) return input;
  input = programVerb(w, &handled);
  if (handled) return input;
  input = instanceVerb(w, &handled);
  if (handled) return input;
  scriptError("a known verb", quote(w[0]));
  return false;
}

bool ScenarioSession::stageVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  long n = 0;
  int h = 0, m = 0, s = 0;
  std::string error;
  if (verb == "clock") {
    if (w.size() != 2 || !parseTime(w[1], &h, &m, &s)) {
      scriptError("clock HH:MM:SS", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setTimeOfDay(h, m, s);
    }
  } else if (verb == "date") {
    int y = 0, mo = 0, d = 0;
    char tail = 0;
    if (w.size() != 2 || std::sscanf(w[1].c_str(), "%d-%d-%d%c", &y, &mo, &d, &tail) != 3 ||
        mo < 1 || mo > 12 || d < 1 || d > 31) {
      scriptError("date YYYY-MM-DD", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setDate(y, mo, d);
    }
  } else if (verb == "memory") {
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 0) {
      scriptError("memory KB", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setFreeMemoryKB(static_cast<std::uint64_t>(n));
    }
  } else if (verb == "resources") {
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 0 || n > 100) {
      scriptError("resources PCT", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setFreeResources(static_cast<int>(n));
    }
  } else if (verb == "ini") {
    if (w.size() != 4) {
      scriptError("ini SECTION KEY VALUE", std::to_string(w.size() - 1) + " words");
    } else {
      WritePrivateProfileString(w[1].c_str(), w[2].c_str(), w[3].c_str(), kIniName);
    }
  } else if (verb == "ini-delete") {
    if (w.size() != 3) {
      scriptError("ini-delete SECTION KEY", std::to_string(w.size() - 1) + " words");
    } else {
      WritePrivateProfileString(w[1].c_str(), w[2].c_str(), nullptr, kIniName);
    }
  } else if (verb == "ini-raw") {
    if (w.size() != 2) {
      scriptError("ini-raw TEXT", std::to_string(w.size() - 1) + " words");
    } else {
      std::string existing;
      bool exists = readWholeFile(iniPath(), &existing);
      std::ofstream file(iniPath(), std::ios::binary | std::ios::app);
      if (exists && !existing.empty() && existing.back() != '\n') file << '\n';
      file << w[1] << '\n';
    }
  } else if (verb == "lose-next-map") {
    if (w.size() > 2 || (w.size() == 2 && (!parseInt(w[1], &n) || n < 1 || n > 100))) {
      scriptError("lose-next-map [N] (1 to 100)", quote(w[1]));
    } else {
      desktop_->loseMapRequests(w.size() == 2 ? static_cast<int>(n) : 1);
    }
  } else if (verb == "no-timers") {
    noTimers_ = true;
    platform::setTimersFail(true);
  } else if (verb == "wavefile") {
    char* end = nullptr;
    double seconds = w.size() == 3 ? std::strtod(w[2].c_str(), &end) : -1;
    if (w.size() != 3 || end == nullptr || *end != '\0' || !writeWaveFile(w[1], seconds)) {
      scriptError("wavefile PATH SECONDS", w.size() > 1 ? quote(w[1]) : "nothing");
    }
  } else if (verb == "clipboard" || verb == "primary") {
    // Another program of the desktop now holds the selection with this text.
    if (w.size() != 2) {
      scriptError(verb + " TEXT", std::to_string(w.size() - 1) + " words");
    } else {
      desktop_->setSelectionByOther(
          verb == "clipboard" ? platform::Selection::Clipboard : platform::Selection::Primary, w[1]);
    }
  } else if (verb == "window") {
    if (w.size() != 3 || w[1] == "icon" || w[1] == "active" || w[1] == "none" ||
        w[1] == "dialog" || names_.count(w[1]) != 0) {
      scriptError("window NAME TITLE with a new name", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      names_[w[1]] = desktop_->addForeignWindow(w[2]);
    }
  } else if (verb == "activate") {
    std::uint64_t target = w.size() == 2 ? resolveWindow(w[1], &error) : 0;
    if (w.size() != 2 || !error.empty()) {
      scriptError("activate NAME", error.empty() ? "no name" : error);
    } else {
      desktop_->activate(target);
    }
  } else if (verb == "retitle" || verb == "iconify" || verb == "restore" || verb == "destroy") {
    bool needsTitle = verb == "retitle";
    std::uint64_t target = w.size() >= 2 ? resolveWindow(w[1], &error) : 0;
    bool known = w.size() >= 2 && names_.count(w[1]) != 0;
    if (w.size() != (needsTitle ? 3u : 2u) || !known || !error.empty()) {
      scriptError(verb + (needsTitle ? " NAME TITLE" : " NAME") + " of a window of the script",
                  w.size() > 1 ? quote(w[1]) : "nothing");
    } else if (verb == "retitle") {
      desktop_->retitleForeign(target, w[2]);
    } else if (verb == "iconify") {
      desktop_->setIconic(target, true);
    } else if (verb == "restore") {
      desktop_->setIconic(target, false);
    } else {
      desktop_->destroyForeign(target);
    }
  } else if (verb == "png-dialog") {
    std::vector<HWND> dialogs = platform::openDialogWindows();
    if (w.size() != 2 || dialogs.empty() ||
        !platform::writePng(platform::framedWindowPicture(dialogs.back()), w[1])) {
      scriptError("png-dialog FILE with a dialog open", w.size() > 1 ? quote(w[1]) : "nothing");
    }
  } else if (verb == "png") {
    const platform::Surface* surface = platform::windowSurface(iconWindow());
    if (w.size() != 2 || surface == nullptr || !platform::writePng(*surface, w[1])) {
      scriptError("png FILE with the icon present", w.size() > 1 ? quote(w[1]) : "nothing");
    }
  } else {
    *handled = false;
  }
  return false;
}

bool ScenarioSession::programVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  long n = 0;
  if (verb == "start") {
    if (w.size() != 1) {
      scriptError("start alone", std::to_string(w.size() - 1) + " words after it");
      return false;
    }
    start();
    return false;
  }
  if (verb == "tick") {
    if (w.size() > 2 || (w.size() == 2 && (!parseInt(w[1], &n) || n < 1))) {
      scriptError("tick [N]", quote(w[1]));
      return false;
    }
    pendingTicks_ = w.size() == 2 ? static_cast<int>(n) : 1;
    if (!running_) {
      while (tickOnce()) {
      }
      return false;
    }
    return tickOnce();
  }
  if (verb == "churn") {
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 1) {
      scriptError("churn N", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    churnLeft_ = n;
    return churnOnce();
  }
  if (verb == "pick-file" || verb == "cancel-file") return pickerVerb(w);
  if (verb == "focus" || verb == "keys" || verb == "key" || verb == "close-dialog" ||
      verb == "middle-click") {
    return dialogVerb(w);
  }
  static const char* const kProgramVerbs[] = {"syscommand", "menu", "click-icon", "dblclick-icon",
                                              "move-icon", "click", "close", "reload"};
  bool known = false;
  for (const char* programVerb : kProgramVerbs) known = known || verb == programVerb;
  if (!known) {
    *handled = false;
    return false;
  }
  HWND icon = iconWindow();
  if (!running_ || icon == 0) {
    scriptError("a running program for " + quote(verb), "none");
    return false;
  }
  if (verb == "syscommand") {
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 0 || n > 0xFFFF) {
      scriptError("syscommand ID", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    return PostMessage(icon, WM_SYSCOMMAND, static_cast<WPARAM>(n), 0) != FALSE;
  }
  if (verb == "menu") {
    UINT id = w.size() == 2 ? platform::systemMenuItemByText(icon, w[1]) : 0;
    if (id == 0) {
      scriptError("a system-menu item", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    if (!platform::chooseSystemMenuItem(icon, id)) {
      scriptError("an enabled system-menu item", quote(w[1]));
      return false;
    }
    return true;
  }
  if (verb == "click-icon" || verb == "dblclick-icon") {
    PostMessage(icon, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    PostMessage(icon, WM_NCLBUTTONUP, HTCAPTION, 0);
    if (verb == "dblclick-icon") {
      PostMessage(icon, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
      PostMessage(icon, WM_NCLBUTTONUP, HTCAPTION, 0);
    }
    return true;
  }
  if (verb == "move-icon") {
    long x = 0, y = 0;
    if (w.size() != 3 || !parseInt(w[1], &x) || !parseInt(w[2], &y)) {
      scriptError("move-icon X Y", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    platform::moveIconTo(icon, static_cast<int>(x), static_cast<int>(y));
    return false;
  }
  if (verb == "click") {
    if (w.size() != 2 || !parseInt(w[1], &n)) {
      scriptError("click ID", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    HWND active = platform::handleForNative(desktop_->activeWindow());
    for (const platform::MessageBoxInfo& box : platform::openMessageBoxes()) {
      if (box.window != active) continue;
      if (n != IDOK) {
        scriptError("the control id of the box's OK button (1)", std::to_string(n));
        return false;
      }
      return PostMessage(active, WM_COMMAND, IDOK, 0) != FALSE;
    }
    HWND dialog = activeDialog();
    if (dialog == 0) {
      scriptError("an active dialog or message box", "none");
      return false;
    }
    HWND control = platform::dialogControl(dialog, static_cast<int>(n));
    if (control == 0) {
      scriptError("control " + w[1] + " of the active dialog",
                  "no control " + w[1] + " in dialog " + quote(platform::windowTitle(dialog)));
      return false;
    }
    // A real click: the button goes down and up over the control's middle.
    RECT r = platform::dialogControlRect(control);
    LPARAM at = MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
    PostMessage(dialog, WM_LBUTTONDOWN, 0, at);
    PostMessage(dialog, WM_LBUTTONUP, 0, at);
    return true;
  }
  if (verb == "close") {
    return PostMessage(icon, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
  }
  // reload: what a second instance sends after saving the settings.
  return PostMessage(icon, kReloadSettingsMessage, 0, 0) != FALSE;
}

// pick-file and cancel-file: the user at the open file picker. A relative path is taken
// from the session's directory; it is typed into the selected name box and confirmed
// with Enter, so a missing file shows the picker's message box as it would for a user.
bool ScenarioSession::pickerVerb(const std::vector<std::string>& w) {
  const std::string& verb = w[0];
  const bool pick = verb == "pick-file";
  if (w.size() != (pick ? 2u : 1u)) {
    scriptError(pick ? "pick-file PATH" : "cancel-file alone", std::to_string(w.size() - 1) + " words");
    return false;
  }
  const HWND picker = running_ ? platform::openFilePicker() : 0;
  if (picker == 0 || platform::handleForNative(desktop_->activeWindow()) != picker) {
    scriptError("an active file picker for " + quote(verb), picker == 0 ? "none" : "another window on top of it");
    return false;
  }
  if (!pick) {
    RECT r = platform::dialogControlRect(platform::dialogControl(picker, IDCANCEL));
    LPARAM at = MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
    PostMessage(picker, WM_LBUTTONDOWN, 0, at);
    PostMessage(picker, WM_LBUTTONUP, 0, at);
    return true;
  }
  std::string path = w[1];
  if (path.empty() || path[0] != '/') {
    std::error_code ignored;
    path = std::filesystem::weakly_canonical(options_.settingsDirectory, ignored).string() + "/" + path;
  }
  platform::focusAsTab(platform::dialogControl(picker, platform::kPickerNameId));
  for (char32_t c : platform::decodeUtf8(path)) {
    PostMessage(picker, WM_CHAR, static_cast<WPARAM>(c & 0xFFFF), static_cast<LPARAM>(c));
  }
  PostMessage(picker, WM_KEYDOWN, VK_RETURN, 0);
  PostMessage(picker, WM_KEYUP, VK_RETURN, 0);
  return true;
}

// The keys `key` presses, by name.
struct NamedKey {
  const char* name;
  int virtualKey;
};
constexpr NamedKey kNamedKeys[] = {
    {"Tab", VK_TAB},       {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Backspace", VK_BACK},
    {"Delete", VK_DELETE}, {"Home", VK_HOME},    {"End", VK_END},       {"Left", VK_LEFT},
    {"Right", VK_RIGHT},   {"Up", VK_UP},        {"Down", VK_DOWN},     {"Space", VK_SPACE},
    {"Insert", VK_INSERT},
};

HWND ScenarioSession::activeDialog() const {
  HWND active = platform::handleForNative(desktop_->activeWindow());
  for (HWND dialog : platform::openDialogWindows()) {
    if (dialog == active) return dialog;
  }
  return 0;
}

// focus, keys, key and close-dialog: input to the active dialog (keys and close also to
// an active message box), posted as the desktop would deliver it.
bool ScenarioSession::dialogVerb(const std::vector<std::string>& w) {
  const std::string& verb = w[0];
  if (!running_) {
    scriptError("a running program for " + quote(verb), "none");
    return false;
  }
  HWND active = platform::handleForNative(desktop_->activeWindow());
  bool box = false;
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
    return PostMessage(target, WM_CLOSE, 0, 0) != FALSE;
  }
  if (verb == "middle-click") {
    long n = 0;
    HWND control = 0;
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
    HWND control = dialog == 0 ? 0 : platform::dialogControl(dialog, static_cast<int>(n));
    if (control == 0) {
      scriptError("control " + w[1] + " of the active dialog",
                  dialog == 0 ? "a message box"
                              : "no control " + w[1] + " in dialog " + quote(platform::windowTitle(dialog)));
      return false;
    }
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
    for (char32_t c : platform::decodeUtf8(w[1])) {
      PostMessage(target, WM_CHAR, static_cast<WPARAM>(c & 0xFFFF), static_cast<LPARAM>(c));
    }
    return true;
  }
  // key NAME
  std::string name = w.size() == 2 ? w[1] : "";
  if (name.size() == 5 && name.compare(0, 4, "Alt+") == 0) {
    PostMessage(target, WM_SYSKEYDOWN, VK_MENU, 0);
    PostMessage(target, WM_SYSCHAR, static_cast<WPARAM>(static_cast<unsigned char>(name[4])), 0);
    PostMessage(target, WM_KEYUP, VK_MENU, 0);
    return true;
  }
  bool shift = name.compare(0, 6, "Shift+") == 0;
  bool control = !shift && name.compare(0, 5, "Ctrl+") == 0;
  std::string base = shift ? name.substr(6) : control ? name.substr(5) : name;
  int virtualKey = 0;
  for (const NamedKey& key : kNamedKeys) {
    if (base == key.name) virtualKey = key.virtualKey;
  }
  if (control && base.size() == 1 && base[0] >= 'A' && base[0] <= 'Z') virtualKey = base[0];
  // The keys that mean something with Shift or Ctrl held.
  const bool shiftable = virtualKey == VK_TAB || virtualKey == VK_HOME || virtualKey == VK_END ||
                         (virtualKey >= VK_LEFT && virtualKey <= VK_DOWN) ||
                         virtualKey == VK_DELETE || virtualKey == VK_INSERT;
  if (virtualKey == 0 || (shift && !shiftable) ||
      (control && virtualKey != VK_INSERT && (base.size() != 1 || virtualKey != base[0]))) {
    scriptError("key Tab, Enter, Escape, Backspace, Delete, Insert, Home, End, Left, Right, Up, Down, "
                "Space; Shift+ with Tab, Delete, Insert or a movement key; Ctrl+Insert, "
                "Ctrl+LETTER or Alt+LETTER",
                w.size() > 1 ? quote(w[1]) : "nothing");
    return false;
  }
  const int modifier = shift ? VK_SHIFT : control ? VK_CONTROL : 0;
  if (modifier != 0) PostMessage(target, WM_KEYDOWN, static_cast<WPARAM>(modifier), 0);
  PostMessage(target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
  if (virtualKey == VK_SPACE && !control) PostMessage(target, WM_CHAR, ' ', ' ');
  PostMessage(target, WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
  if (modifier != 0) PostMessage(target, WM_KEYUP, static_cast<WPARAM>(modifier), 0);
  return true;
}

void ScenarioSession::check(const std::vector<std::string>& w) {
  if (w.size() < 2) {
    scriptError("a check after expect", "nothing");
    return;
  }
  if (instanceCheck(w)) return;
  const std::string& what = w[1];
  std::size_t args = w.size() - 2;
  auto usage = [&](const std::string& form) {
    scriptError("expect " + form, std::to_string(args) + " words");
  };
  HWND icon = iconWindow();
  const platform::Surface* iconSurface = platform::windowSurface(icon);
  long n = 0;
  bool flag = false;
  std::string error;

  if (what == "title") {
    if (args != 2) return usage("title NAME TEXT");
    std::uint64_t target = resolveWindow(w[2], &error);
    if (!error.empty()) return fail("a window " + quote(w[2]), error);
    if (target == 0) return fail("a window " + quote(w[2]), "no window");
    std::string title = desktop_->title(target);
    if (!desktop_->exists(target)) return fail("title " + quote(w[3]), "no window");
    return title == w[3] ? pass() : fail("title " + quote(w[3]), quote(title));
  }
  if (what == "active") {
    if (args != 1) return usage("active NAME");
    std::uint64_t active = desktop_->activeWindow();
    auto describe = [&](std::uint64_t native) -> std::string {
      if (native == 0) return "none";
      if (native == platform::nativeForHandle(icon)) return "icon";
      for (const auto& [name, id] : names_) {
        if (id == native) return name;
      }
      const auto* s = desktop_->state(native);
      if (s != nullptr && s->own) return "dialog " + quote(s->title);
      return "an unnamed window";
    };
    if (w[2] == "dialog") {
      const auto* s = desktop_->state(active);
      bool isDialog = s != nullptr && s->own &&
                      (s->kind == platform::WindowKind::Dialog ||
                       s->kind == platform::WindowKind::MessageBox);
      return isDialog ? pass() : fail("active dialog", describe(active));
    }
    std::uint64_t target = resolveWindow(w[2], &error);
    if (!error.empty()) return fail("active " + w[2], error);
    return active == target ? pass() : fail("active " + w[2], describe(active));
  }
  if (what == "icon") {
    if (args != 2) return usage("icon RESTEXT MEMTEXT");
    if (iconSurface == nullptr) return fail("the icon", "no icon window");
    const platform::OpaqueText* upper = boxText(*iconSurface, RECT{4, 4, 32, 17});
    const platform::OpaqueText* lower = boxText(*iconSurface, RECT{4, 19, 32, 32});
    std::string got = (upper ? quote(upper->text) : "nothing") + " " +
                      (lower ? quote(lower->text) : "nothing");
    bool ok = upper && lower && upper->text == w[2] && lower->text == w[3];
    return ok ? pass() : fail("icon " + quote(w[2]) + " " + quote(w[3]), got);
  }
  if (what == "pixel") {
    long x = 0, y = 0;
    if (args != 3 || !parseInt(w[2], &x) || !parseInt(w[3], &y) || w[4].size() != 7 ||
        w[4][0] != '#') {
      return usage("pixel X Y #RRGGBB");
    }
    if (iconSurface == nullptr) return fail("the icon", "no icon window");
    std::uint32_t want = static_cast<std::uint32_t>(std::strtoul(w[4].c_str() + 1, nullptr, 16));
    std::uint32_t got = iconSurface->pixel(static_cast<int>(x), static_cast<int>(y));
    if (!iconSurface->contains(static_cast<int>(x), static_cast<int>(y))) {
      return fail("pixel " + w[4], "outside the icon window");
    }
    return got == want ? pass() : fail("pixel " + colourText(want), colourText(got));
  }
  if (what == "visible" && args == 2 && w[2] == "dialog") {
    // The innermost open dialog as the desktop shows it.
    if (!parseYesNo(w[3], &flag)) return usage("visible dialog yes|no");
    std::vector<HWND> dialogs = platform::openDialogWindows();
    if (dialogs.empty()) return fail("visible " + w[3], "no dialog open");
    const auto* s = desktop_->state(platform::nativeForHandle(dialogs.back()));
    if (s == nullptr) return fail("visible " + w[3], "no dialog window");
    return s->shown == flag ? pass() : fail("visible " + w[3], yesNo(s->shown));
  }
  if (what == "visible" || what == "topmost") {
    if (args != 2 || w[2] != "icon" || !parseYesNo(w[3], &flag)) {
      return usage(what + " icon yes|no");
    }
    const auto* s = desktop_->state(platform::nativeForHandle(icon));
    if (s == nullptr) return fail(what + " " + w[3], "no icon window");
    bool got = what == "visible" ? s->shown : s->topmost;
    return got == flag ? pass() : fail(what + " " + w[3], yesNo(got));
  }
  if (what == "icon-pos") {
    long x = 0, y = 0;
    if (args != 2 || !parseInt(w[2], &x) || !parseInt(w[3], &y)) return usage("icon-pos X Y");
    WINDOWPLACEMENT placement;
    placement.length = sizeof placement;
    if (!GetWindowPlacement(icon, &placement)) return fail("icon-pos", "no icon window");
    std::string got =
        std::to_string(placement.ptMinPosition.x) + " " + std::to_string(placement.ptMinPosition.y);
    bool ok = placement.ptMinPosition.x == x && placement.ptMinPosition.y == y;
    return ok ? pass() : fail("icon-pos " + w[2] + " " + w[3], got);
  }
  if (what == "menu") {
    HMENU menu = icon != 0 ? GetSystemMenu(icon, FALSE) : 0;
    if (menu == 0) return fail("a system menu", "no icon window");
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
        items.push_back("-");
        continue;
      }
      char text[256];
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back(text);
    }
    std::vector<std::string> want(w.begin() + 2, w.end());
    return items == want ? pass() : fail("menu " + joinQuoted(want), joinQuoted(items));
  }
  if (what == "menu-checked") {
    if (args != 2 || !parseInt(w[2], &n) || !parseYesNo(w[3], &flag)) {
      return usage("menu-checked ID yes|no");
    }
    HMENU menu = icon != 0 ? GetSystemMenu(icon, FALSE) : 0;
    UINT state = menu != 0 ? GetMenuState(menu, static_cast<UINT>(n), MF_BYCOMMAND) : 0xFFFF;
    if (state == 0xFFFF) return fail("menu item " + w[2], "no such item");
    bool got = (state & MF_CHECKED) != 0;
    return got == flag ? pass() : fail("menu-checked " + w[2] + " " + w[3], yesNo(got));
  }
  if (what == "clipboard" || what == "primary") {
    if (args != 1) return usage(what + " TEXT");
    const std::string& got = desktop_->selection(what == "clipboard" ? platform::Selection::Clipboard
                                                                     : platform::Selection::Primary);
    return got == w[2] ? pass() : fail(what + " " + quote(w[2]), quote(got));
  }
  if (what == "audio") {
    std::vector<std::string> got = desktop_->takeAudio();
    std::vector<std::string> want(w.begin() + 2, w.end());
    return got == want ? pass() : fail("audio " + joinQuoted(want), joinQuoted(got));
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
    bool ok = caption == w[2] && text == w[3];
    return ok ? pass()
              : fail("box " + quote(w[2]) + " " + quote(w[3]), "box " + quote(caption) + " " + quote(text));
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
    std::string got = std::to_string(rect.left) + " " + std::to_string(rect.top);
    bool ok = rect.left == x && rect.top == y;
    return ok ? pass() : fail("dialog-pos " + w[2] + " " + w[3], got);
  }
  if (what == "text" || what == "checked" || what == "enabled") {
    bool isText = what == "text";
    if (args != 2 || !parseInt(w[2], &n) || (!isText && !parseYesNo(w[3], &flag))) {
      return usage(what + (isText ? " ID TEXT" : " ID yes|no"));
    }
    std::string expected = what + " " + w[2] + " " + (isText ? quote(w[3]) : w[3]);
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
    bool got = what == "checked" ? SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED
                                 : IsWindowEnabled(control) != FALSE;
    return got == flag ? pass() : fail(expected, yesNo(got));
  }
  if (what == "ini" || what == "ini-missing") {
    bool missing = what == "ini-missing";
    if (args != (missing ? 2u : 3u)) return usage(missing ? "ini-missing SECTION KEY" : "ini SECTION KEY VALUE");
    std::optional<std::string> value = platform::readProfileValue(iniPath(), w[2], w[3]);
    if (missing) {
      return value ? fail("no key " + w[2] + "/" + w[3], quote(*value)) : pass();
    }
    if (!value) return fail(w[2] + "/" + w[3] + " = " + quote(w[4]), "no such key");
    return *value == w[4] ? pass() : fail(w[2] + "/" + w[3] + " = " + quote(w[4]), quote(*value));
  }
  if (what == "no-ini") {
    if (args != 0) return usage("no-ini");
    return std::filesystem::exists(iniPath()) ? fail("no settings file", "a settings file") : pass();
  }
  if (what == "ini-line") {
    if (args != 1) return usage("ini-line TEXT");
    std::string text;
    if (!readWholeFile(iniPath(), &text)) return fail("line " + quote(w[2]), "no settings file");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == w[2]) return pass();
    }
    return fail("line " + quote(w[2]), "no such line");
  }
  if (what == "running") {
    if (args != 0) return usage("running");
    return running_ ? pass() : fail("a running program", exited_ ? "exit " + std::to_string(exitCode_) : "not started");
  }
  if (what == "exit") {
    if (args != 1 || !parseInt(w[2], &n)) return usage("exit CODE");
    if (running_) return fail("exit " + w[2], "still running");
    if (!exited_) return fail("exit " + w[2], "not started");
    return exitCode_ == n ? pass() : fail("exit " + w[2], "exit " + std::to_string(exitCode_));
  }
  if (what == "clock") {
    int h = 0, m = 0, s = 0;
    if (args != 1 || !parseTime(w[2], &h, &m, &s)) return usage("clock HH:MM:SS");
    TIMEOFDAY now;
    GetTimeOfDay(&now);
    char got[16];
    std::snprintf(got, sizeof got, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return (now.hour == h && now.minute == m && now.second == s) ? pass() : fail("clock " + w[2], got);
  }
  scriptError("a known check", quote(what));
}

void ScenarioSession::pass() { ++result_.passed; }

void ScenarioSession::fail(const std::string& expected, const std::string& got) {
  ++result_.failed;
  out_ << scriptName_ << ":" << currentLine_ << ": expected " << expected << ", got " << got
       << "\n";
}

void ScenarioSession::scriptError(const std::string& expected, const std::string& got) {
  fail(expected, got);
}

std::uint64_t ScenarioSession::resolveWindow(const std::string& name, std::string* error) {
  error->clear();
  if (name == "none") return 0;
  if (name == "active") return desktop_->activeWindow();
  if (name == "icon") {
    std::uint64_t native = platform::nativeForHandle(iconWindow());
    if (native == 0) *error = "no icon window";
    return native;
  }
  auto it = names_.find(name);
  if (it == names_.end()) {
    *error = "no window named " + quote(name);
    return 0;
  }
  return it->second;
}

// The program's icon is its top-level window made by CreateWindow: the oldest own
// window of the icon kind.
HWND ScenarioSession::iconWindow() const {
  HWND best = 0;
  for (const auto& [handle, window] : platform::windowManager().windows) {
    if (window->own && window->kind == platform::WindowKind::Icon && (best == 0 || handle < best)) {
      best = handle;
    }
  }
  return best;
}

std::string ScenarioSession::iniPath() const {
  return options_.settingsDirectory + "/" + kIniName;
}

}  // namespace sim
