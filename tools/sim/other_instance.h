// Another instance of the program, run as a process of its own by `horlogix-sim
// --instance` on a simulated desktop of its own, against the same session and settings
// directory as the script's program. The script sends it lines one at a time; it runs
// each as a script line (the program's input waits for the next line) and answers with
// the failures of its checks and its counts:
//   parent -> child   "NUMBER WORD WORD...\n"   (words quoted as in scripts)
//   child -> parent   "! FAILURE TEXT\n"...  then  ". PASSED FAILED RUNNING\n"
// (RUNNING: 1 while its program runs, 0 once it has ended or before it started).
// End of input ends the child's program without further messages, and the child.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sim {

struct InstanceReply {
  bool ok = false;  // false: the process died or answered garbage
  int passed = 0;
  int failed = 0;
  bool running = false;
  std::vector<std::string> failures;
};

class OtherInstance {
 public:
  struct Launch {
    std::string program;  // horlogix-sim itself
    std::string settingsDirectory;
    std::string runtimeDirectory;
    std::string desktopName;
    std::string label;  // names it in failure lines: "script.scn [second]"
  };

  OtherInstance(std::string name, const Launch& launch);
  ~OtherInstance();
  OtherInstance(const OtherInstance&) = delete;
  OtherInstance& operator=(const OtherInstance&) = delete;

  const std::string& name() const { return name_; }
  bool started() const { return pid_ > 0; }
  bool send(int lineNumber, const std::vector<std::string>& words);
  InstanceReply awaitReply();
  // Whether its program ran at its last answer.
  bool programRunning() const { return running_; }
  // kill -9: the process ends at once, without a word to anyone.
  void killHard();
  // Closes its input and waits for it to end (killing it after a while); an empty text
  // when it ended by itself with status 0, else what happened.
  std::string finish();

 private:
  std::string name_;
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;  // read from the child, not yet a whole line
  bool running_ = false;
};

// The words of a line quoted back into script text.
std::string scriptText(const std::vector<std::string>& words);

}  // namespace sim
