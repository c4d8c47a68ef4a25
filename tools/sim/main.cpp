// horlogix-sim: runs the real program on the simulated desktop from scenario scripts.
// Usage: horlogix-sim [--keep DIR] [--png FILE] [--peak-memory] SCRIPT...
// Each script runs in a fresh session (an empty settings directory, a fresh desktop).
// Prints one line per failed check and then "N passed, N failed"; exits 1 on failure.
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
