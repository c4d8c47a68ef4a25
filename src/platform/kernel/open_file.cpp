// OpenFile, supported as the existence test the program makes (OF_EXIST): the name is
// resolved exactly as the profile calls resolve it, and no file is left open. Opening a
// file for reading or writing has no use in the program and reports HFILE_ERROR.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/kernel/profile_batch.h"
#include "platform/kernel/settings_directory.h"
#include "platform/win16.h"

namespace {

constexpr UINT kFileNotFound = 2;
constexpr UINT kInvalidFunction = 1;

}  // namespace

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style) {
  const std::string path = platform::resolveProfilePath(fileName);
  platform::flushProfileWrites();  // a file the profile calls are about to make is there
  struct stat status {};
  const bool exists = !path.empty() && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
  const bool supported = (style & OF_EXIST) != 0;
  if (info) {
    *info = OFSTRUCT{};
    info->cBytes = static_cast<BYTE>(std::min<std::size_t>(sizeof(OFSTRUCT), 255));
    info->fFixedDisk = 1;
    info->nErrCode = !supported ? kInvalidFunction : (exists ? 0 : kFileNotFound);
    const std::size_t length = std::min(path.size(), sizeof(info->szPathName) - 1);
    std::memcpy(info->szPathName, path.data(), length);
    info->szPathName[length] = '\0';
  }
  return supported && exists ? 1 : HFILE_ERROR;
}
