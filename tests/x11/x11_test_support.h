// What the desktop tests share: running a command of the test desktop (xdotool, xprop,
// ImageMagick) and reading what it prints, and starting the program with settings of
// the test's own.
#pragma once

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

// The command's standard output, trailing blanks and line ends dropped.
inline std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The id of the first window whose name matches the extended regular expression,
// asked again for up to 10 s: xdotool's search ends with an X error (and prints
// nothing) when a window it walks goes away meanwhile, as a manager's own windows do
// at its start. 0 when none came.
inline unsigned long waitForWindowNamed(const std::string& pattern) {
  for (int tries = 0; tries < 100; ++tries) {
    std::string id = run("xdotool search --name '" + pattern + "' 2>/dev/null | head -n1");
    if (!id.empty()) return std::stoul(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

// Starts the program the test is given (HORLOGIX_BINARY) with its settings in
// `configHome` and a runtime directory "run" below it (made here), the rest of the
// environment as the test has it. The process id, or -1 with the reason in `error`.
inline pid_t startProgramIn(const std::string& configHome, std::string* error) {
  const char* binary = std::getenv("HORLOGIX_BINARY");
  if (binary == nullptr) {
    *error = "HORLOGIX_BINARY does not name the program (run the test through ctest)";
    return -1;
  }
  const std::string runtime = configHome + "/run";
  mkdir(runtime.c_str(), 0700);
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
  variables.push_back("XDG_CONFIG_HOME=" + configHome);
  variables.push_back("XDG_RUNTIME_DIR=" + runtime);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(binary), nullptr};
  pid_t pid = -1;
  int failed = posix_spawn(&pid, binary, nullptr, nullptr, argv, envp.data());
  if (failed != 0) {
    *error = std::string("cannot start ") + binary + ": " + std::strerror(failed);
    return -1;
  }
  return pid;
}

}  // namespace x11test
