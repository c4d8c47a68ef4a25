// The program-facing profile calls and OpenFile, on files in a temporary settings
// directory: defaults, cutting to the buffer, numbers, writes, and name resolution.
#include <dirent.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/win16.h"
#include "platform/kernel/profile_test_support.h"

namespace {

using namespace std::string_literals;
using profile_test::readFile;
using profile_test::writeFile;

// Runs the profile calls and OpenFile against real files and compares both the returned values and
// the exact bytes on disk. In ProfileCallsTest a guard points the settings directory at a
// temporary one, so this bare name, passed to the calls, and iniPath(), used by readFile and
// writeFile, mean the same file. The ProfileSettingsDirectory tests set up their own environment
// or directory instead, since the choice of directory is what they check.
constexpr const char* kIni = "horlogix.ini";

class ProfileCallsTest : public ::testing::Test {
 protected:
  std::string iniPath() const { return dir_.file(kIni); }
  // Size is what the call is told, terminator included, and must not exceed the 256 bytes of the
  // local buffer.
  std::string read(const char* section, const char* key, const char* fallback = "",
                   int size = 128) {
    char buffer[256];
    // With the buffer filled beforehand, text left without its terminator would run on into '#'
    // and no longer agree with the returned count.
    std::memset(buffer, '#', sizeof buffer);
    const int count = GetPrivateProfileString(section, key, fallback, buffer, size, kIni);
    EXPECT_EQ(count, static_cast<int>(std::strlen(buffer)));
    return buffer;
  }

  // Declared before guard_, which takes its path. Members are destroyed in reverse, so the
  // settings directory is put back before the temporary one goes.
  profile_test::TempDirectory dir_;
  profile_test::SettingsDirectoryGuard guard_{dir_.path()};
};

TEST_F(ProfileCallsTest, WithoutAFileEveryReadGivesItsDefaultAndTheFirstWriteCreatesIt) {
  OFSTRUCT info;
  // The lookup fails, yet the record still receives the full path that was tried.
  EXPECT_EQ(OpenFile(kIni, &info, OF_EXIST), HFILE_ERROR);
  EXPECT_STREQ(info.szPathName, iniPath().c_str());
  EXPECT_EQ(read("Alarm", "AlarmTime", "none"), "none");
  EXPECT_EQ(read("Alarm", "AlarmTime", nullptr), "");
  EXPECT_EQ(GetPrivateProfileInt("Icon", "X", -100, kIni), -100);

  EXPECT_EQ(WritePrivateProfileString("Alarm", "AlarmTime", "07:05", kIni), TRUE);
  EXPECT_NE(OpenFile(kIni, &info, OF_EXIST), HFILE_ERROR);
  // A new file gets plain \n line ends and no blank line before its first section.
  EXPECT_EQ(readFile(iniPath()), "[Alarm]\nAlarmTime=07:05\n");
  EXPECT_EQ(read("Alarm", "AlarmTime"), "07:05");
  EXPECT_EQ(profile_test::fileMode(iniPath()), 0600u);
}

TEST_F(ProfileCallsTest, CutsToTheBufferSize) {
  writeFile(iniPath(), "[Icon]\nHideIcon=YesYesYesYes\n");
  // Size 10 leaves room for nine characters and the terminator; size 1 leaves room for the
  // terminator alone.
  EXPECT_EQ(read("Icon", "HideIcon", "", 10), "YesYesYes");
  EXPECT_EQ(read("Icon", "HideIcon", "", 1), "");
  EXPECT_EQ(read("Icon", "Missing", "defaultText", 4), "def");

  char untouched[4] = {'x', 'y', 'z', '\0'};
  // With no room even for a terminator the call must leave the buffer alone, so the old text has
  // to survive both calls.
  EXPECT_EQ(GetPrivateProfileString("Icon", "HideIcon", "", untouched, 0, kIni), 0);
  EXPECT_EQ(GetPrivateProfileString("Icon", "HideIcon", "", untouched, -5, kIni), 0);
  EXPECT_STREQ(untouched, "xyz");
}

TEST_F(ProfileCallsTest, CutsOnWholeCharacters) {
  struct Case {
    const char* value;
    int size;
    const char* expected;
  };
  // Size includes the terminator, so size 5 leaves four bytes: "caf" and half of é, which is
  // dropped whole. A value that fits exactly stays uncut.
  const Case cases[] = {
      {"caf\xC3\xA9", 5, "caf"},                 // é needs bytes 4 and 5
      {"caf\xC3\xA9", 6, "caf\xC3\xA9"},
      {"a\xE2\x98\x95z", 3, "a"},               // a three-byte character cut after 1
      {"a\xE2\x98\x95z", 4, "a"},               // ... or after 2 of its bytes
      {"a\xE2\x98\x95z", 5, "a\xE2\x98\x95"},
      {"\xF0\x9F\x95\x90x", 4, ""},            // a four-byte clock face
      {"\xF0\x9F\x95\x90x", 5, "\xF0\x9F\x95\x90"},
      {"ab\x80\x80\x80\x80", 3, "ab"},         // stray continuation bytes: cut before them
  };
  for (const Case& c : cases) {
    writeFile(iniPath(), "[Alarm]\nReminderText="s + c.value + "\n");
    EXPECT_EQ(read("Alarm", "ReminderText", "", c.size), c.expected) << c.value << " / " << c.size;
  }
  // The default text is cut the same way.
  EXPECT_EQ(read("Alarm", "Missing", "\xC3\xA9t\xC3\xA9", 5), "\xC3\xA9t");
  // lstrcpyn, which copies the reminder for its box, too.
  char copy[6];
  // Six bytes hold five and the terminator; the fifth would be the first half of é, so the copy
  // ends after "abcd".
  EXPECT_STREQ(lstrcpyn(copy, "abcd\xC3\xA9", sizeof copy), "abcd");
}

TEST_F(ProfileCallsTest, AnEmptyValueReadsLikeAMissingKey) {
  // AlarmWavFile holds only spaces, which are trimmed, so it counts as empty too.
  writeFile(iniPath(), "[Sound]\nHourlyWavFile=\nAlarmWavFile=  \n[Icon]\nX=\n");
  EXPECT_EQ(read("Sound", "HourlyWavFile", "dflt"), "dflt");
  EXPECT_EQ(read("Sound", "AlarmWavFile", "dflt"), "dflt");
  EXPECT_EQ(GetPrivateProfileInt("Icon", "X", -100, kIni), -100);
}

TEST_F(ProfileCallsTest, AValueEndsAtANulByte) {
  // The s suffix keeps the NULs in the string; a plain literal would end at the first one. X has
  // nothing before its NUL and so reads as empty, which gives the default.
  writeFile(iniPath(), "[Icon]\nHideIcon=Ye\0s\nX=\0\n"s);
  EXPECT_EQ(read("Icon", "HideIcon"), "Ye");
  EXPECT_EQ(read("Icon", "X", "dflt"), "dflt");
}

TEST_F(ProfileCallsTest, ReadsNumbers) {
  writeFile(iniPath(),
            "[Icon]\nA=-100\nB= 42 \nC=abc\nD=12px\nE=99999999999\nF=-99999999999\n");
  // Text without a leading number gives 0, not the default, which is for missing or empty values.
  // Trailing letters are ignored, and numbers beyond int stop at INT_MAX or INT_MIN.
  const struct {
    const char* key;
    int expected;
  } cases[] = {{"A", -100},    {"B", 42},      {"C", 0},         {"D", 12},
               {"E", INT_MAX}, {"F", INT_MIN}, {"Missing", -100}};
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("Icon", c.key, -100, kIni), c.expected) << c.key;
}

TEST_F(ProfileCallsTest, WritesKeepEveryOtherLineAndDeleteOnNull) {
  // CRLF line ends, a comment, a blank line and a section the program does not know: all of it
  // must come through the writes unchanged.
  const std::string before =
      "; Horlogix settings\r\n[Alarm]\r\nAlarmTime=07:30\r\n\r\n[Unknown]\r\nfoo = bar\r\n"
      "[Icon]\r\nX=1\r\nY=2\r\n";
  writeFile(iniPath(), before);
  EXPECT_TRUE(WritePrivateProfileString("Icon", "X", "640", kIni));
  EXPECT_TRUE(WritePrivateProfileString("Sound", "HourlyWavFile", "", kIni));
  EXPECT_TRUE(WritePrivateProfileString("Alarm", "ReminderText", "Tea", kIni));
  // X is replaced where it stood, and ReminderText goes after the last key of its section, ahead
  // of the blank line. The new section lands at the end behind a blank line, and the added lines
  // take the file's CRLF.
  EXPECT_EQ(readFile(iniPath()),
            "; Horlogix settings\r\n[Alarm]\r\nAlarmTime=07:30\r\nReminderText=Tea\r\n\r\n"
            "[Unknown]\r\nfoo = bar\r\n[Icon]\r\nX=640\r\nY=2\r\n\r\n[Sound]\r\nHourlyWavFile=\r\n");

  EXPECT_TRUE(WritePrivateProfileString("Icon", "Y", nullptr, kIni));
  EXPECT_EQ(read("Icon", "Y", "gone"), "gone");
  EXPECT_EQ(read("Icon", "X"), "640");
  // A null key removes the whole section, header included; the blank line that stood before it
  // stays.
  EXPECT_TRUE(WritePrivateProfileString("Unknown", nullptr, nullptr, kIni));
  EXPECT_EQ(read("Unknown", "foo", "gone"), "gone");
  EXPECT_EQ(readFile(iniPath()),
            "; Horlogix settings\r\n[Alarm]\r\nAlarmTime=07:30\r\nReminderText=Tea\r\n\r\n"
            "[Icon]\r\nX=640\r\n\r\n[Sound]\r\nHourlyWavFile=\r\n");
}

TEST_F(ProfileCallsTest, RefusedWritesLeaveTheFileAsItWas) {
  const std::string before = "[Icon]\nX=1\n";
  writeFile(iniPath(), before);
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "X", "2", kIni));
  // These two would not read back as written: "X==2" would split at the first '=', and the line
  // break would turn the rest of the value into a line of its own.
  EXPECT_FALSE(WritePrivateProfileString("Icon", "X=", "2", kIni));
  EXPECT_FALSE(WritePrivateProfileString("Icon", "X", "two\nlines", kIni));
  EXPECT_FALSE(WritePrivateProfileString("Icon", "X", "2", nullptr));
  EXPECT_FALSE(WritePrivateProfileString("Icon", "X", "2", ""));
  EXPECT_EQ(readFile(iniPath()), before);
}

TEST_F(ProfileCallsTest, OpenFileFindsWhatTheProfileCallsUseAndLeavesNothingOpen) {
  // The count includes the dot entries and the descriptor opendir itself uses. Both counts contain
  // them, so only a difference between the two matters.
  auto openDescriptors = [] {
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
      while (readdir(fds)) ++count;
      closedir(fds);
    }
    return count;
  };
  writeFile(iniPath(), "[Icon]\nX=1\n");
  const int before = openDescriptors();
  OFSTRUCT info;
  EXPECT_NE(OpenFile(kIni, &info, OF_EXIST), HFILE_ERROR);
  EXPECT_STREQ(info.szPathName, iniPath().c_str());
  EXPECT_NE(OpenFile(iniPath().c_str(), &info, OF_EXIST), HFILE_ERROR) << "a path is used as given";
  EXPECT_EQ(OpenFile(dir_.path().c_str(), &info, OF_EXIST), HFILE_ERROR) << "a directory is no file";
  // The record is optional: a null one must not be written to.
  EXPECT_EQ(OpenFile("absent.ini", nullptr, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(OpenFile(nullptr, &info, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(openDescriptors(), before);

  // A path longer than the record's buffer is cut, never overrun.
  const std::string longName = "/" + std::string(5000, 'n');
  EXPECT_EQ(OpenFile(longName.c_str(), &info, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(std::strlen(info.szPathName), sizeof info.szPathName - 1);
}

TEST(ProfileSettingsDirectory, FollowsXdgConfigHomeElseHomeConfig) {
  profile_test::EnvironmentGuard home("HOME", "/home/someone");
  {
    profile_test::EnvironmentGuard xdg("XDG_CONFIG_HOME", "/xdg/config");
    EXPECT_EQ(platform::resolveProfilePath("horlogix.ini"), "/xdg/config/horlogix.ini");
  }
  // The cast gives the list one element type, as a bare nullptr would not match the string
  // literals. Unset, empty and relative values all count as no setting and fall back to HOME.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    profile_test::EnvironmentGuard xdg("XDG_CONFIG_HOME", unusable);
    EXPECT_EQ(platform::resolveProfilePath("horlogix.ini"), "/home/someone/.config/horlogix.ini")
        << (unusable ? unusable : "(unset)");
  }
  // A name with a slash is already a path and gets no directory put before it; an empty name stays
  // empty.
  EXPECT_EQ(platform::resolveProfilePath("dir/x.ini"), "dir/x.ini");
  EXPECT_EQ(platform::resolveProfilePath(""), "");
  {
    profile_test::SettingsDirectoryGuard guard("/override/");
    // The trailing slash of the override is not doubled.
    EXPECT_EQ(platform::resolveProfilePath("horlogix.ini"), "/override/horlogix.ini");
  }
  profile_test::EnvironmentGuard xdg("XDG_CONFIG_HOME", "/xdg/config");
  EXPECT_EQ(platform::settingsDirectory(), "/xdg/config") << "the guard put the default back";
}

TEST(ProfileSettingsDirectory, TheFirstWriteMakesTheDirectoryPrivately) {
  profile_test::TempDirectory root;
  // Two levels are missing here, so the first write has to make both "home" and ".config".
  const std::string settings = root.file("home/.config");
  profile_test::SettingsDirectoryGuard guard(settings);
  // Deleting from a file that does not exist succeeds, since there is nothing left to remove.
  EXPECT_TRUE(WritePrivateProfileString("Icon", "Y", nullptr, kIni));
  EXPECT_FALSE(std::filesystem::exists(settings)) << "a deletion makes nothing";
  EXPECT_TRUE(WritePrivateProfileString("Icon", "X", "3", kIni));
  EXPECT_EQ(profile_test::fileMode(settings), 0700u);
  EXPECT_EQ(profile_test::fileMode(root.file("home")), 0700u);
  EXPECT_EQ(readFile(settings + "/horlogix.ini"), "[Icon]\nX=3\n");
}

}  // namespace
