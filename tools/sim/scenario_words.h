// Reading a script line's words and writing what a check saw, shared by the parts of a
// scenario session.
#pragma once

#include <string>
#include <vector>

namespace sim {

// The text as a script writes it: in double quotes, with \" \\ and \n.
std::string quote(const std::string& text);
// A whole decimal number, nothing after it.
bool parseInt(const std::string& text, long* value);
// HH:MM:SS of a day.
bool parseTime(const std::string& text, int* h, int* m, int* s);
bool parseYesNo(const std::string& text, bool* value);
std::string yesNo(bool value);
// The items quoted and separated by blanks, "nothing" for none.
std::string joinQuoted(const std::vector<std::string>& items);

}  // namespace sim
