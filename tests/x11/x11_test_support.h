// What the desktop tests share: running a command of the test desktop (xdotool, xprop,
// ImageMagick) and reading what it prints.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

}  // namespace x11test
