// The program's profile calls: GetPrivateProfileString, GetPrivateProfileInt and
// WritePrivateProfileString, on top of profile_file.h.
//
// A key present with nothing after its equals sign reads exactly like a missing key,
// as the program expects. Null section or key names (the original platform's listing
// of sections or keys) are not supported: such a read gives the default.
#include <cstring>

#include "platform/kernel/profile_file.h"
#include "platform/kernel/settings_directory.h"
#include "platform/kernel/whole_characters.h"
#include "platform/win16.h"

namespace {

std::optional<std::string> readValue(LPCSTR section, LPCSTR key, LPCSTR fileName) {
  if (!section || !key) return std::nullopt;
  const std::string path = platform::resolveProfilePath(fileName);
  if (path.empty()) return std::nullopt;
  return platform::readProfileValue(path, section, key);
}

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                            int size, LPCSTR fileName) {
  if (!buffer || size <= 0) return 0;
  const std::optional<std::string> value = readValue(section, key, fileName);
  // A NUL inside a value ends it, as it would for any caller reading the buffer.
  const char* text = value && !value->empty() && value->front() != '\0'
                         ? value->c_str()
                         : (defaultText ? defaultText : "");
  const std::size_t length =
      platform::wholeCharacterLength(text, static_cast<std::size_t>(size - 1));
  std::memmove(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

int GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  const std::optional<std::string> value = readValue(section, key, fileName);
  if (!value || value->empty()) return defaultValue;
  return platform::parseProfileInt(*value);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  const std::string path = platform::resolveProfilePath(fileName);
  if (!section || path.empty()) return FALSE;
  platform::ProfileChange change{section, std::nullopt, std::nullopt};
  if (key) change.key = key;
  if (key && value) change.value = value;
  // Only a write that stores something makes the settings directory; a deletion has
  // nothing to delete when it is missing.
  const bool bareName = std::strchr(fileName, '/') == nullptr;
  if (bareName && change.value && !platform::ensureSettingsDirectory()) return FALSE;
  return platform::writeProfileChange(path, change) ? TRUE : FALSE;
}
