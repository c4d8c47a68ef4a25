// One run of one scenario script on a fresh simulated desktop.
//
// Lines before `start` set the stage. `start` runs the real WinMain; from then on the
// desktop's input hook calls back into this session whenever the program waits for
// input, and the session runs script lines until one gives the program input (a tick, a
// click, a command), then returns so the program runs until it is idle again. When the
// script runs out while the program still runs, the program is ended by unwinding out of
// WinMain, without further messages.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_desktop.h"
#include "sim/other_instance.h"
#include "sim/script_parser.h"

namespace sim {

struct SessionResult {
  int passed = 0;
  int failed = 0;
};

struct SessionOptions {
  std::string settingsDirectory;  // the simulated settings directory, already created
  std::string pngAtEnd;           // write the icon as a PNG here at the end, if not empty
  // The session of the simulated desktop: its runtime directory (already created, mode
  // 0700) and its name, which other instances of the script join too.
  std::string runtimeDirectory;
  std::string desktopName;
  std::string program;  // this runner, which starts the other instances
  // Another instance (--instance): lines come numbered on stdin, failures are collected
  // here and answered on stdout after each line (other_instance.h).
  std::ostringstream* instanceCapture = nullptr;
};

class ScenarioSession {
 public:
  ScenarioSession(std::string scriptName, std::vector<ScriptLine> lines, SessionOptions options,
                  std::ostream& out);
  SessionResult run();

 private:
  // Runs lines until one gives the program input (true) or the script ends (false).
  bool runUntilInput();
  bool runStreamedUntilInput();
  void replyToScript();
  bool instanceVerb(const std::vector<std::string>& w, bool* handled);
  void mergeReply(const OtherInstance& other, const InstanceReply& reply);
  OtherInstance* otherInstance(const std::string& name);
  OtherInstance* launchOther(const std::string& name);
  int takeReloads();
  bool instanceCheck(const std::vector<std::string>& w);
  bool runLine(const ScriptLine& line);
  std::vector<std::string> substituted(const std::vector<std::string>& words) const;
  void onProgramIdle();
  bool tickOnce();
  bool churnOnce();
  void start();
  void writeIconAtEnd();

  // Each verb group sets *handled when the verb is one of its own and returns whether it
  // gave the program input; each check group sets *handled when the check is its own.
  // The program and its settings file (scenario_session.cpp).
  bool programVerb(const std::vector<std::string>& w, bool* handled);
  void check(const std::vector<std::string>& w);
  void programCheck(const std::vector<std::string>& w, bool* handled);
  // The stage, the clock and sound (scenario_sound_clock.cpp).
  bool stageVerb(const std::vector<std::string>& w, bool* handled);
  void stageCheck(const std::vector<std::string>& w, bool* handled);
  // Windows and input to the icon (scenario_windows.cpp).
  bool windowVerb(const std::vector<std::string>& w, bool* handled);
  bool iconVerb(const std::vector<std::string>& w, bool* handled);
  void windowCheck(const std::vector<std::string>& w, bool* handled);
  // Dialogs, message boxes and the file picker (scenario_dialogs.cpp).
  bool dialogVerb(const std::vector<std::string>& w, bool* handled);
  bool pickerVerb(const std::vector<std::string>& w);
  bool dialogInput(const std::vector<std::string>& w);
  bool clickControl(const std::vector<std::string>& w);
  void dialogCheck(const std::vector<std::string>& w, bool* handled);
  // The program's active dialog; 0 when the active window is no dialog of it.
  std::uint16_t activeDialog() const;

  void pass();
  void fail(const std::string& expected, const std::string& got);
  void scriptError(const std::string& expected, const std::string& got);

  std::uint64_t resolveWindow(const std::string& name, std::string* error);
  std::uint16_t iconWindow() const;
  std::string iniPath() const;

  std::string scriptName_;
  std::vector<ScriptLine> lines_;
  SessionOptions options_;
  std::ostream& out_;
  platform::HeadlessDesktop* desktop_ = nullptr;
  std::size_t next_ = 0;
  int currentLine_ = 0;
  SessionResult result_;
  std::map<std::string, std::uint64_t> names_;
  bool running_ = false;
  bool exited_ = false;
  int exitCode_ = 0;
  int pendingTicks_ = 0;
  long churnLeft_ = 0;                // windows of a `churn` still to come
  std::uint64_t churnWindow_ = 0;     // the churned window that had its tick
  bool pngWritten_ = false;
  bool noTimers_ = false;  // survives a restart of the program
  std::vector<std::unique_ptr<OtherInstance>> others_;
  std::vector<OtherInstance*> together_;  // those of the last start-seconds
  bool replyDue_ = false;
  SessionResult replied_;
};

}  // namespace sim
