// Fuzz target for the profile parser: any bytes are scanned, looked up and rewritten
// without a crash, and every write keeps its promises on the text it produced:
//  - a stored value reads back, and storing it again changes nothing;
//  - a deleted key or section reads as missing;
//  - a key the write did not concern reads as before;
//  - an edit that reports no change reproduces the old text exactly.
// The first input byte picks a small kept-prefix length, so that the paths of lines
// longer than the prefix are reached with short inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/profile_parser.h"

namespace {

using platform::ProfileChange;
using platform::ProfileLine;
using platform::ProfileLineKind;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "profile fuzz: %s\n", what);
  std::abort();
}

struct Names {
  std::vector<std::string> sections{"Icon", "alarm"};
  std::vector<std::string> keys{"X", "hideicon"};
};

// Scans the whole text, checking that the lines tile it, and collects short names.
Names scanAll(std::string_view text, std::size_t keep) {
  Names names;
  platform::StringSource source(text);
  platform::ProfileScanner scanner(source, keep);
  ProfileLine line;
  std::uint64_t expectedStart = 0;
  while (scanner.next(line)) {
    if (line.start != expectedStart || line.end <= line.start) fail("lines do not tile the text");
    if (line.text.size() > keep + 3) fail("kept more than the prefix");
    expectedStart = line.end;
    if (line.nameCut || line.name.empty() || line.name.size() > 8) continue;
    auto& list = line.kind == ProfileLineKind::Section ? names.sections : names.keys;
    if (line.kind != ProfileLineKind::Comment && list.size() < 6) list.emplace_back(line.name);
  }
  if (expectedStart != text.size()) fail("lines do not cover the text");
  return names;
}

std::optional<std::string> find(std::string_view text, std::string_view section,
                                std::string_view key, std::size_t keep) {
  platform::StringSource source(text);
  return platform::findProfileValue(source, section, key, keep);
}

std::string apply(std::string_view text, const ProfileChange& change, std::size_t keep,
                  bool* changed = nullptr) {
  platform::StringSource source(text);
  const platform::ProfileEdit edit = platform::planProfileWrite(source, change, keep);
  std::string result = platform::applyProfileEdit(text, edit);
  if (!edit.changed && result != text) fail("an unchanged edit altered the text");
  if (changed) *changed = edit.changed;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t keep = 16 + data[0] % 48;
  const unsigned pick = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Names names = scanAll(text, keep);
  const std::string& section = names.sections[pick % names.sections.size()];
  const std::string& key = names.keys[(pick / 8) % names.keys.size()];
  const std::string& otherSection = names.sections[(pick / 3) % names.sections.size()];
  const std::string& otherKey = names.keys[(pick / 5) % names.keys.size()];
  if (auto value = find(text, section, key, keep); value && value->size() > keep + 3) {
    fail("value longer than the kept prefix");
  }
  (void)find(text, section, key, platform::kKeptLineBytes);

  const std::string value = "v" + std::to_string(size);
  const ProfileChange changes[] = {
      {section, key, value}, {section, key, std::nullopt}, {section, std::nullopt, std::nullopt}};
  for (const ProfileChange& change : changes) {
    if (!platform::isWritableProfileChange(change)) {
      (void)apply(text, change, keep);  // planned all the same: no crash, no overrun
      continue;
    }
    const std::string result = apply(text, change, keep);
    const std::optional<std::string> readBack = find(result, section, key, keep);
    if (change.value) {
      if (readBack != value) fail("a stored value does not read back");
      bool changedAgain = true;
      (void)apply(result, change, keep, &changedAgain);
      if (changedAgain) fail("storing the same value again changed the text");
    } else if (readBack) {
      fail("a deleted key or section still reads");
    }
    const bool concerned = platform::profileNamesEqual(otherSection, section) &&
                           (!change.key || platform::profileNamesEqual(otherKey, key));
    if (!concerned && find(result, otherSection, otherKey, keep) !=
                          find(text, otherSection, otherKey, keep)) {
      fail("a write changed a key it did not concern");
    }
  }
  return 0;
}
