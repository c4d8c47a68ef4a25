/*
 * Turns script words into numbers, times and flags, and turns values back into text for messages;
 * the parsers write their results only on success, so a caller's defaults survive bad input.
 */
#include "sim/scenario_words.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace sim {

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

bool parseInt(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno and does not clear it, so an old error would reject
  // a good number.
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  *value = v;
  return true;
}

bool parseTime(const std::string& text, int* h, int* m, int* s) {
  // Catches trailing text: "12:30:00x" converts four fields instead of three and is refused, as is
  // "12:30" with two.
  int hh = 0, mm = 0, ss = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &hh, &mm, &ss, &tail) != 3) return false;
  if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return false;
  *h = hh;
  *m = mm;
  *s = ss;
  return true;
}

bool parseYesNo(const std::string& text, bool* value) {
  if (text == "yes") {
    *value = true;
    return true;
  }
  if (text == "no") {
    *value = false;
    return true;
  }
  return false;
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

std::string joinQuoted(const std::vector<std::string>& items) {
  // Unquoted, so an empty list differs from one holding the word "nothing".
  if (items.empty()) return "nothing";
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ' ';
    out += quote(item);
  }
  return out;
}

}  // namespace sim
