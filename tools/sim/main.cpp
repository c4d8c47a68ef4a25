// horlogix-sim: runs the real program on the simulated desktop from scenario scripts.
// Usage: horlogix-sim [--keep DIR] [--png FILE] [--peak-memory] SCRIPT...
// Each script runs in a fresh session (an empty settings directory, a fresh desktop).
// Prints one line per failed check and then "N passed, N failed"; exits 1 on failure.
// `horlogix-sim --instance ...` is another instance of the program that a script started
// (sim/other_instance.h); it is not meant to be run by hand.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/settings_directory.h"
#include "resources/program_resources.h"
#include "sim/scenario_session.h"
#include "sim/script_parser.h"

namespace {

int usage() {
  std::cerr << "usage: horlogix-sim [--keep DIR] [--png FILE] [--peak-memory] SCRIPT...\n";
  return 2;
}

std::string thisProgram() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

// Another instance: runs the lines the script's runner sends, in the same session and
// settings directory as the script's program.
int runInstance(int argc, char** argv) {
  sim::SessionOptions options;
  std::string label = "instance";
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    std::string value = argv[i + 1];
    if (arg == "--settings") options.settingsDirectory = value;
    else if (arg == "--runtime") options.runtimeDirectory = value;
    else if (arg == "--desktop") options.desktopName = value;
    else if (arg == "--label") label = value;
    else return usage();
  }
  if (options.settingsDirectory.empty() || options.desktopName.empty()) return usage();
  RegisterProgramResources();
  platform::setSettingsDirectory(options.settingsDirectory);
  std::filesystem::current_path(options.settingsDirectory);
  options.program = thisProgram();
  std::ostringstream failures;
  options.instanceCapture = &failures;
  sim::ScenarioSession session(label, {}, options, failures);
  session.run();
  return 0;
}

// The runner's peak resident memory (VmHWM) in kB, or -1 when the system does not say.
long peakMemoryKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // A line for another instance that has died must fail a check, not end the runner.
  signal(SIGPIPE, SIG_IGN);
  if (argc > 1 && std::string(argv[1]) == "--instance") return runInstance(argc, argv);
  std::string keep;
  std::string png;
  bool reportPeakMemory = false;
  std::vector<std::string> scripts;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--keep" || arg == "--png") && i + 1 < argc) {
      (arg == "--keep" ? keep : png) = argv[++i];
    } else if (arg == "--peak-memory") {
      reportPeakMemory = true;
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else {
      scripts.push_back(arg);
    }
  }
  if (scripts.empty()) return usage();

  RegisterProgramResources();
  std::filesystem::path startDirectory = std::filesystem::current_path();
  int passed = 0;
  int failed = 0;
  int scriptCount = 0;
  for (const std::string& script : scripts) {
    std::ifstream in(startDirectory / script, std::ios::binary);
    if (!in) {
      std::cout << script << ":0: expected a readable script, got no such file\n";
      ++failed;
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();

    std::string directory = keep;
    if (directory.empty()) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "horlogix-sim-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) {
        std::cout << script << ":0: expected a temporary settings directory, got none\n";
        ++failed;
        continue;
      }
      directory = pattern;
    } else {
      std::filesystem::create_directories(directory);
      directory = std::filesystem::absolute(directory).string();
    }
    platform::setSettingsDirectory(directory);
    // Relative sound paths of a script and of its settings resolve in the session.
    std::filesystem::current_path(directory);

    sim::SessionOptions options;
    options.settingsDirectory = directory;
    // The simulated desktop's session: its own runtime directory and name, so that the
    // instances a script starts meet only each other.
    options.runtimeDirectory = directory + "/.runtime";
    mkdir(options.runtimeDirectory.c_str(), 0700);
    chmod(options.runtimeDirectory.c_str(), 0700);
    options.desktopName = "sim-" + std::to_string(getpid()) + "-" + std::to_string(++scriptCount);
    options.program = thisProgram();
    if (!png.empty()) options.pngAtEnd = (startDirectory / png).string();
    sim::ScenarioSession session(script, sim::parseScript(text.str()), options, std::cout);
    sim::SessionResult result = session.run();
    passed += result.passed;
    failed += result.failed;

    std::filesystem::current_path(startDirectory);
    if (keep.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(directory, ec);
    }
  }
  std::cout << passed << " passed, " << failed << " failed" << std::endl;
  if (reportPeakMemory) std::cerr << "peak memory: " << peakMemoryKB() << " kB" << std::endl;
  return failed == 0 ? 0 : 1;
}
