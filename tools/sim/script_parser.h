// Reads a scenario script into lines of words. Words are separated by blanks; a string
// in double quotes is one word (with \" \\ and \n escapes); a # that begins a word and
// is followed by a blank or the line's end, or that begins the line, starts a comment.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;
  std::string error;  // a syntax error of this line, empty when it parsed
};

std::vector<ScriptLine> parseScript(const std::string& text);
ScriptLine parseLine(const std::string& text, int number);

}  // namespace sim
