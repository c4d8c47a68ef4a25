// The program's profile calls: GetPrivateProfileString, GetPrivateProfileInt and
// WritePrivateProfileString, on top of profile_file.h.
//
// A key present with nothing after its equals sign reads exactly like a missing key,
// as the program expects. Null section or key names (the original platform's listing
// of sections or keys) are not supported: such a read gives the default.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/profile_batch.h"
#include "platform/kernel/profile_file.h"
#include "platform/kernel/settings_directory.h"
#include "platform/kernel/whole_characters.h"
#include "platform/win16.h"

namespace platform {
namespace {

// One line on stderr per file and reason, for the process's life.
void sayOnce(const char* what, const std::string& path, const std::string& reason, const char* outcome) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> lock(mutex);
  if (!said.insert(std::string(what) + '\n' + path + '\n' + reason).second) return;
  std::fprintf(stderr, "horlogix: %s %s: %s; %s\n", what, path.c_str(), reason.c_str(), outcome);
}

void sayWriteFailed(const std::string& path, const std::string& reason) {
  sayOnce("cannot save the settings to", path, reason.empty() ? "the write failed" : reason,
          "the file is left as it was and these changes are not saved");
}

// A change kept for the end of the window procedure.
struct KeptChange {
  std::string path;
  std::string section;
  std::optional<std::string> key;
  std::optional<std::string> value;
};

struct Batch {
  int depth = 0;
  std::vector<KeptChange> kept;
};

Batch& batch() {
  static Batch instance;
  return instance;
}

void flushAtExit() { flushProfileWrites(); }

}  // namespace

ProfileWriteScope::ProfileWriteScope() { ++batch().depth; }

ProfileWriteScope::~ProfileWriteScope() {
  if (--batch().depth == 0) flushProfileWrites();
}

namespace {

// The value once the kept changes were written, while every one is this file's.
bool readKeptValue(const std::string& path, const char* section, const char* key,
                   std::optional<std::string>* value) {
  const std::vector<KeptChange>& kept = batch().kept;
  if (kept.empty()) return false;
  std::vector<ProfileChange> changes;
  changes.reserve(kept.size());
  for (const KeptChange& k : kept) {
    if (k.path != path) return false;
    ProfileChange change{k.section, std::nullopt, std::nullopt};
    if (k.key) change.key = *k.key;
    if (k.value) change.value = *k.value;
    changes.push_back(change);
  }
  return readProfileValueAfter(path, changes, section, key, value);
}

}  // namespace

bool flushProfileWrites() {
  std::vector<KeptChange> kept = std::move(batch().kept);
  batch().kept.clear();
  bool allWritten = true;
  // The changes of each file, in their order, as one write of that file.
  for (std::size_t start = 0; start < kept.size();) {
    std::size_t end = start;
    std::vector<ProfileChange> changes;
    while (end < kept.size() && kept[end].path == kept[start].path) {
      const KeptChange& k = kept[end];
      ProfileChange change{k.section, std::nullopt, std::nullopt};
      if (k.key) change.key = *k.key;
      if (k.value) change.value = *k.value;
      changes.push_back(change);
      ++end;
    }
    std::string problem;
    if (!writeProfileChanges(kept[start].path, changes, &problem)) {
      allWritten = false;
      sayWriteFailed(kept[start].path, problem);
    }
    start = end;
  }
  return allWritten;
}

}  // namespace platform

namespace {

std::optional<std::string> readValue(LPCSTR section, LPCSTR key, LPCSTR fileName) {
  if (!section || !key) return std::nullopt;
  const std::string path = platform::resolveProfilePath(fileName);
  if (path.empty()) return std::nullopt;
  // What this procedure wrote so far is read back as written: carried out on the file's
  // text in memory while every change kept is this file's, so that the read does not put
  // them on the disk yet (the start reads a setting between writing its first file and
  // showing its icon); written first otherwise.
  if (std::optional<std::string> value; platform::readKeptValue(path, section, key, &value)) return value;
  platform::flushProfileWrites();
  std::string problem;
  std::optional<std::string> value = platform::readProfileValue(path, section, key, &problem);
  if (!problem.empty()) {
    platform::sayOnce("cannot read the settings from", path, problem,
                      "the settings in force are kept (the defaults at a first start)");
  }
  return value;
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
  if (!platform::isWritableProfileChange(change)) return FALSE;
  const bool bareName = std::strchr(fileName, '/') == nullptr;
  if (bareName && change.value && !platform::ensureSettingsDirectory()) {
    platform::sayWriteFailed(path, "its directory cannot be made: " + std::string(std::strerror(errno)));
    return FALSE;
  }
  platform::Batch& batch = platform::batch();
  if (batch.depth > 0) {
    static bool registered = false;
    if (!registered) {
      registered = true;
      std::atexit(platform::flushAtExit);
    }
    platform::KeptChange kept{path, section, std::nullopt, std::nullopt};
    if (key) kept.key = key;
    if (key && value) kept.value = value;
    batch.kept.push_back(std::move(kept));
    return TRUE;
  }
  std::string problem;
  if (platform::writeProfileChange(path, change, &problem)) return TRUE;
  if (!problem.empty()) platform::sayWriteFailed(path, problem);
  return FALSE;
}
