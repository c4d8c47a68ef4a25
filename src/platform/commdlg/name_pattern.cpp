/*
 * Tries the patterns of the list in turn, each against the whole name, and stops at the first that
 * fits. Empty pieces between semicolons are skipped, so an empty list matches nothing.
 */
#include "platform/commdlg/name_pattern.h"

namespace platform {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Iterative glob with one backtracking point: linear in practice, no recursion.
bool matchesOne(const std::string& name, const std::string& pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // The last star takes one more character and matching resumes just after it: for "aab"
      // against "*ab", b fails at the second a, starN goes from 0 to 1, and "ab" then fits.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesPattern(const std::string& name, const std::string& patterns) {
  std::size_t at = 0;
  while (at <= patterns.size()) {
    std::size_t end = patterns.find(';', at);
    if (end == std::string::npos) end = patterns.size();
    const std::string one = patterns.substr(at, end - at);
    if (!one.empty() && matchesOne(name, one)) return true;
    at = end + 1;
  }
  return false;
}

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

}  // namespace platform
