// The resource calls as the chimes use them: find, load, lock, play, unlock, free.
#include <gtest/gtest.h>

#include "platform/sound/recording_backend.h"
#include "platform/win16.h"
#include "resources/program_resources.h"
#include "resources/sounds.h"

namespace {

class ResourceCallsTest : public testing::Test {
 protected:
  void SetUp() override { RegisterProgramResources(); }
};

TEST_F(ResourceCallsTest, BuiltinSoundIsFoundLoadedAndLocked) {
  struct Case {
    const char* name;
    const std::uint8_t* image;
    std::size_t size;
  };
  const Case kCases[] = {
      {"BANG", resources::kSoundBang, resources::kSoundBangSize},
      {"alarm", resources::kSoundAlarm, resources::kSoundAlarmSize},  // any letter case
  };
  for (const Case& c : kCases) {
    const HRSRC found = FindResource(0, c.name, "wave");
    ASSERT_NE(found, 0) << c.name;
    EXPECT_EQ(FindResource(0, c.name, "WAVE"), found) << "one handle per resource";
    EXPECT_EQ(SizeofResource(0, found), c.size);
    const HGLOBAL memory = LoadResource(0, found);
    ASSERT_NE(memory, 0);
    EXPECT_EQ(LockResource(memory), c.image);
    EXPECT_EQ(GlobalUnlock(memory), TRUE);
    EXPECT_EQ(FreeResource(memory), TRUE);
    EXPECT_EQ(LockResource(memory), nullptr) << "a freed handle stands for nothing";
    EXPECT_EQ(FreeResource(memory), FALSE);
  }
}

TEST_F(ResourceCallsTest, UnknownResourceGivesNullHandlesAndNoImage) {
  EXPECT_EQ(FindResource(0, "BONG", "WAVE"), 0);
  EXPECT_EQ(FindResource(0, "BANG", "ICON"), 0);
  EXPECT_EQ(FindResource(0, nullptr, "WAVE"), 0);
  EXPECT_EQ(LoadResource(0, 0), 0);
  EXPECT_EQ(LoadResource(0, 0x1234), 0);
  EXPECT_EQ(LockResource(0), nullptr);
  EXPECT_EQ(SizeofResource(0, 0), 0u);
  EXPECT_EQ(GlobalUnlock(0), FALSE);
  EXPECT_EQ(FreeResource(0), FALSE);
}

// The whole chime sequence, with a resource that is missing: the lock gives no image,
// and playing "no image from memory" falls back to the default sound.
TEST_F(ResourceCallsTest, ChimeSequencePlaysTheImageOrTheDefault) {
  auto& backend = sound_test::installRecordingBackend();
  for (const char* name : {"BANG", "NOSUCH"}) {
    const HGLOBAL memory = LoadResource(0, FindResource(0, name, "WAVE"));
    const auto* image = static_cast<LPCSTR>(LockResource(memory));
    sndPlaySound(nullptr, SND_NODEFAULT);
    sndPlaySound(image, SND_MEMORY);
    sndPlaySound(image, SND_MEMORY);
    GlobalUnlock(memory);
    FreeResource(memory);
  }
  EXPECT_EQ(backend.labels(),
            (std::vector<std::string>{"BANG", "BANG", "default", "default"}));
}

// Handles are recycled: a program that loads and frees once per chime never runs out.
TEST_F(ResourceCallsTest, ManyLoadAndFreeCyclesKeepWorking) {
  const HRSRC found = FindResource(0, "BANG", "WAVE");
  for (int i = 0; i < 10000; ++i) {
    const HGLOBAL memory = LoadResource(0, found);
    ASSERT_NE(memory, 0) << "cycle " << i;
    ASSERT_EQ(FreeResource(memory), TRUE);
  }
}

}  // namespace
