/*
 * Splits a script into lines and each line into words, byte by byte. parseScript numbers every raw
 * line from 1 and hands it to parseLine, then keeps those with words or an error, so the numbers
 * still match the script when blank and comment lines drop out. Parsing a line stops at its first
 * error, and words read before it stay in the result.
 */
#include "sim/script_parser.h"

#include <sstream>

namespace sim {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

ScriptLine parseLine(const std::string& text, int number) {
  ScriptLine line;
  line.number = number;
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '#') return line;  // the whole line is a comment
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size()) break;
    // "#FF0000" in mid-line stays a word, while "# note" ends the line.
    if (text[i] == '#' && (i + 1 >= text.size() || isBlank(text[i + 1]))) break;
    std::string word;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < text.size()) {
          char e = text[i++];
          auto hex = [](char h) {
            return h >= '0' && h <= '9' ? h - '0'
                   : h >= 'a' && h <= 'f' ? h - 'a' + 10
                   : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                          : -1;
          };
          if (e == 'n') {
            word += '\n';
          } else if (e == 'r') {
            word += '\r';
          } else if (e == 't') {
            // Both digits must be present and valid, as in \x41 for "A"; otherwise the backslash
            // and the x are kept as written.
            word += '\t';
          } else if (e == 'x' && i + 1 < text.size() && hex(text[i]) >= 0 && hex(text[i + 1]) >= 0) {
            // Any byte, also one that is no text: file names are bytes.
            word += static_cast<char>(hex(text[i]) * 16 + hex(text[i + 1]));
            i += 2;
          } else if (e == '"' || e == '\\') {
            word += e;
          } else {
            word += '\\';
            word += e;
          }
        } else {
          word += c;
        }
      }
      if (!closed) {
        line.error = "a closing quote";
        return line;
      }
      // Refuses "a"b, which could be meant as one word or two.
      if (i < text.size() && !isBlank(text[i])) {
        line.error = "a blank after the closing quote";
        return line;
      }
    } else {
      while (i < text.size() && !isBlank(text[i])) word += text[i++];
    }
    // An empty pair of quotes arrives here too and yields an empty word, so a script can pass
    // empty text.
    line.words.push_back(word);
  }
  return line;
}

std::vector<ScriptLine> parseScript(const std::string& text) {
  std::vector<ScriptLine> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ScriptLine line = parseLine(raw, ++number);
    if (!line.words.empty() || !line.error.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace sim
