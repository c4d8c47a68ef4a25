// What the desktop tests share: running a command of the test desktop (xdotool, xprop,
// ImageMagick) and reading what it prints.
#pragma once

#include <array>
#include <cstdio>
#include <string>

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

}  // namespace x11test
