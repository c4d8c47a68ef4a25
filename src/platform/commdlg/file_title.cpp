// GetFileTitle: the name of a file without its directory, as the picker shows it.
#include <cstring>

#include "platform/win16.h"

int GetFileTitle(LPCSTR file, LPSTR title, WORD size) {
  if (file == nullptr || file[0] == '\0') return -1;
  const char* slash = std::strrchr(file, '/');
  const char* name = slash == nullptr ? file : slash + 1;
  if (name[0] == '\0') return -1;  // a directory, not a file's name
  const std::size_t needed = std::strlen(name) + 1;
  if (title == nullptr || needed > size) return static_cast<int>(needed);
  std::memcpy(title, name, needed);
  return 0;
}
