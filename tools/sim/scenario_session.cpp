// One run of a script: the program started and ended, the script's lines run in turn
// while it waits for input, each verb and check handed to the group it belongs to, and
// the program's settings file.
#include "sim/scenario_session.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/process_end.h"
#include "platform/core/timers.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/gdi/png_writer.h"
#include "platform/kernel/profile_file.h"
#include "platform/session/session.h"
#include "platform/win16.h"
#include "shell/shell.h"
#include "sim/scenario_words.h"
#include "state/program_state.h"

namespace sim {
namespace {

// The profile calls get this bare name, while iniPath() puts the settings directory before it for
// direct reading. Both must lead to the same file.
constexpr const char* kIniName = "horlogix.ini";

// Thrown out of the input hook when the script has no more lines: it unwinds the
// program out of WinMain, so nothing more runs and nothing more is saved.
struct ScriptEnded {};

// Binary mode keeps line ends as they are in the file. An empty file gives true and an empty text;
// false means that it could not be opened.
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
  // The backend takes over ownership in the next step, so this plain pointer is kept to reach the
  // desktop afterwards.
  desktop_ = desktop.get();
  platform::installBackend(std::move(desktop));
  // The hook has to be in place before the first line runs: start() stays inside WinMain, and the
  // lines after it are reached only through this callback.
  desktop_->setInputHook([this] { onProgramIdle(); });
  while (runUntilInput()) {
    // Input lines outside a running program (a tick before start) have done their work.
  }
  // Does nothing if onProgramIdle() has already dealt with the picture.
  writeIconAtEnd();
  platform::endProgramProcess();
  // Failures to end properly are counted here, before result_ is returned or reported.
  for (auto& other : others_) {
    std::string ended = other->finish();
    if (!ended.empty()) fail("instance " + other->name() + " to end with its input", ended);
  }
  // Sends what was counted since the last answer, such as failures found while ending.
  if (options_.instanceCapture != nullptr) replyToScript();
  return result_;
}

bool ScenarioSession::runUntilInput() {
  if (options_.instanceCapture != nullptr) return runStreamedUntilInput();
  while (next_ < lines_.size()) {
    // next_ moves on before the line runs because runLine() can come back into this function. With
    // start as the third line, WinMain runs inside that call, and its first idle moment continues
    // here with the fourth.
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
    // The answer to a line is held back until the next one is about to be read. For a line that
    // gave input, that is after the program has worked through it and gone idle again.
    if (replyDue_) replyToScript();
    std::string text;
    // The end of standard input plays the part of the end of the script.
    if (!std::getline(std::cin, text)) return false;
    char* rest = nullptr;
    // A line such as "12 start" gives the number 12, and rest then points at " start" for the
    // parser.
    long number = std::strtol(text.c_str(), &rest, 10);
    ScriptLine line = parseLine(rest, static_cast<int>(number));
    currentLine_ = line.number;
    // Set before the line is looked at, so that a blank one is answered too; the sender waits for
    // an answer to each line it sent.
    replyDue_ = true;
    if (line.words.empty() && line.error.empty()) continue;
    if (runLine(line)) return true;
  }
}

// Writes each failure after "! " and closes the answer with passed, failed and running. If the
// totals went from 5 and 1 to 7 and 1 while the program runs, the last line is ". 2 0 1".
// std::endl flushes it, without which the waiting reader might not get it.
void ScenarioSession::replyToScript() {
  replyDue_ = false;
  std::istringstream failures(options_.instanceCapture->str());
  // Emptied once copied, so that a failure is sent with one answer only.
  options_.instanceCapture->str("");
  std::string failure;
  while (std::getline(failures, failure)) std::cout << "! " << failure << "\n";
  std::cout << ". " << result_.passed - replied_.passed << " " << result_.failed - replied_.failed
            << " " << (running_ ? 1 : 0) << std::endl;
  replied_ = result_;
}

void ScenarioSession::onProgramIdle() {
  // Work left over from an earlier line goes first: returning lets the program run on, and the
  // hook comes back for the rest. New lines are read only when neither churn nor ticks keep the
  // program busy.
  if (churnOnce()) return;
  if (pendingTicks_ > 0 && tickOnce()) return;
  if (!runUntilInput()) {
    // The picture has to be made before the throw, as the unwinding ends in start(), which ends
    // the program's process.
    writeIconAtEnd();
    throw ScriptEnded{};
  }
}

// The --png picture: the icon as the script leaves it, while the program still runs.
void ScenarioSession::writeIconAtEnd() {
  if (options_.pngAtEnd.empty() || pngWritten_) return;
  // Set before the attempt, so a picture that cannot be made is reported once. Such a report goes
  // to the output but does not count as a failed check.
  pngWritten_ = true;
  const platform::Surface* surface = platform::windowSurface(iconWindow());
  if (surface == nullptr) {
    out_ << scriptName_ << ": no icon to write to " << options_.pngAtEnd
         << " (the program is not running at the end of the script)\n";
  } else if (!platform::writePng(*surface, options_.pngAtEnd)) {
    out_ << scriptName_ << ": could not write the icon to " << options_.pngAtEnd << "\n";
  }
}

void ScenarioSession::start() {
  if (running_) {
    scriptError("start while the program is not running", "a running program");
    return;
  }
  // The program's state outlives a return from WinMain within this process, so a second start in
  // one script has to clear it first.
  ResetProgramState();
  platform::setTimersFail(noTimers_);
  // The simulated desktop's session tells whether another instance runs.
  HINSTANCE previousInstance = 0;
  if (!options_.desktopName.empty()) {
    std::string problem;
    // The result becomes WinMain's previous-instance argument. A problem with the session is only
    // reported; the program starts all the same and no failure is counted.
    previousInstance = platform::session::join(
        {options_.desktopName, options_.runtimeDirectory}, &problem);
    if (!problem.empty()) out_ << scriptName_ << ":" << currentLine_ << ": session: " << problem << "\n";
  }
  // Set before WinMain because the script's following lines run inside that call and test these
  // flags.
  running_ = true;
  exited_ = false;
  char commandLine[] = "";
  try {
    // Returns only when the program exits by itself. If ScriptEnded cuts it short, exited_ stays
    // false and exitCode_ keeps its old value.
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
  // The weak form also accepts a path whose last parts do not exist, and the error argument keeps
  // a failure from throwing.
  const std::string session =
      std::filesystem::weakly_canonical(options_.settingsDirectory, ignored).string();
  for (std::string& word : out) {
    // The search goes on behind the inserted path, so a directory that itself contains "$SESSION"
    // cannot make this loop endless.
    for (std::size_t at = word.find("$SESSION"); at != std::string::npos;
         at = word.find("$SESSION", at + session.size()))
      word.replace(at, 8, session);
  }
  return out;
}

bool ScenarioSession::runLine(const ScriptLine& line) {
  // A line the parser refused counts as a failure when its turn comes, and the script goes on
  // after it.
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
  // Each group is asked in turn and the first to claim the verb decides the result. instanceVerb()
  // comes last because it claims any longer word ending in a colon.
  bool input = programVerb(w, &handled);
  if (handled) return input;
  input = stageVerb(w, &handled);
  if (handled) return input;
  input = windowVerb(w, &handled);
  if (handled) return input;
  input = iconVerb(w, &handled);
  if (handled) return input;
  input = dialogVerb(w, &handled);
  if (handled) return input;
  input = instanceVerb(w, &handled);
  if (handled) return input;
  scriptError("a known verb", quote(w[0]));
  return false;
}

bool ScenarioSession::programVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  if (verb == "start") {
    if (w.size() != 1) {
      scriptError("start alone", std::to_string(w.size() - 1) + " words after it");
      return false;
    }
    // By the time this returns the program is over, and its input lines have run inside the call.
    // So false is right: no program is left to hand control to.
    start();
    return false;
  }
  if (verb == "ini") {
    if (w.size() != 4) {
      scriptError("ini SECTION KEY VALUE", std::to_string(w.size() - 1) + " words");
    } else {
      WritePrivateProfileString(w[1].c_str(), w[2].c_str(), w[3].c_str(), kIniName);
    }
  } else if (verb == "ini-delete") {
    if (w.size() != 3) {
      scriptError("ini-delete SECTION KEY", std::to_string(w.size() - 1) + " words");
    } else {
      // A null value makes the call delete the key, where an empty string would store an empty
      // value.
      WritePrivateProfileString(w[1].c_str(), w[2].c_str(), nullptr, kIniName);
    }
  } else if (verb == "ini-raw") {
    if (w.size() != 2) {
      scriptError("ini-raw TEXT", std::to_string(w.size() - 1) + " words");
    } else {
      std::string existing;
      // Read before the file is opened for appending, because opening creates it.
      bool exists = readWholeFile(iniPath(), &existing);
      std::ofstream file(iniPath(), std::ios::binary | std::ios::app);
      // Keeps TEXT on a line of its own: after "a=1" without a line end, adding "b=2" would
      // otherwise give "a=1b=2".
      if (exists && !existing.empty() && existing.back() != '\n') file << '\n';
      file << w[1] << '\n';
    }
  } else {
    *handled = false;
  }
  return false;
}

void ScenarioSession::check(const std::vector<std::string>& w) {
  if (w.size() < 2) {
    scriptError("a check after expect", "nothing");
    return;
  }
  // This group answers through its return value, the following ones through handled. The size test
  // above lets all of them read w[1].
  if (instanceCheck(w)) return;
  bool handled = false;
  dialogCheck(w, &handled);
  if (handled) return;
  windowCheck(w, &handled);
  if (handled) return;
  stageCheck(w, &handled);
  if (handled) return;
  programCheck(w, &handled);
  if (handled) return;
  scriptError("a known check", quote(w[1]));
}

void ScenarioSession::programCheck(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& what = w[1];
  // Counts the words after the check's name: "expect ini S K V" has five words and gives 3. Each
  // check tests it before it touches w[2] or beyond.
  std::size_t args = w.size() - 2;
  auto usage = [&](const std::string& form) {
    scriptError("expect " + form, std::to_string(args) + " words");
  };
  long n = 0;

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
      // The file may have CR LF line ends; without this the CR would stay on the line and no TEXT
      // would match it.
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
    // Also the case after a start that has not returned normally, since only a return from WinMain
    // sets exited_.
    if (!exited_) return fail("exit " + w[2], "not started");
    return exitCode_ == n ? pass() : fail("exit " + w[2], "exit " + std::to_string(exitCode_));
  }
  *handled = false;
}

void ScenarioSession::pass() { ++result_.passed; }

// Counts and reports but does not stop the script; a line reads like "name:12: expected X, got Y".
void ScenarioSession::fail(const std::string& expected, const std::string& got) {
  ++result_.failed;
  out_ << scriptName_ << ":" << currentLine_ << ": expected " << expected << ", got " << got
       << "\n";
}

// A mistake in the script counts like a failed check, so a misspelled line cannot let a run pass.
void ScenarioSession::scriptError(const std::string& expected, const std::string& got) {
  fail(expected, got);
}

// A result of 0 alone is no error, as "none" gives it on purpose; callers have to look at *error.
// The three fixed words are tried before names_, so a window stored under one of them is not found
// by it.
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
  // The lowest handle is taken as the oldest window. 0 stands for no window found, which the
  // callers test for.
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
