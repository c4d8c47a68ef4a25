// Where the picker starts for a stored sound path: the directory without the separator
// before the name, "/" for a file at the root, nothing for a bare name.
#include <gtest/gtest.h>

#include "dialogs/sound_files.h"
#include "state/limits.h"

namespace {

TEST(StartDirectory, CutBeforeTheName) {
  struct Case {
    const char* path;
    const char* title;
    const char* directory;
  };
  const Case cases[] = {
      {"/snd/ding.wav", "ding.wav", "/snd"},
      {"/ding.wav", "ding.wav", "/"},
      {"DING.WAV", "DING.WAV", ""},
      {"snd/ding.wav", "ding.wav", "snd"},
      {"/a/b/", "", "/a/b"},  // no name of its own: the directory itself
      {"//ding.wav", "ding.wav", "/"},
  };
  for (const Case& c : cases) {
    char directory[kPathLimit];
    StartDirectoryOf(c.path, c.title, directory);
    EXPECT_STREQ(directory, c.directory) << c.path;
  }
}

}  // namespace
