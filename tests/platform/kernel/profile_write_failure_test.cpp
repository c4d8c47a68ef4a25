// Settings that cannot be written or read: the one line on stderr that says so, and the
// writes of one window procedure reaching the file together or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/profile_batch.h"
#include "platform/kernel/profile_test_support.h"
#include "platform/win16.h"
#include "stderr_capture.h"

namespace {

using profile_test::readFile;
using profile_test::writeFile;

constexpr const char* kIni = "horlogix.ini";

// The keys a first start writes, in its order: about 370 bytes as a file.
const char* const kFirstStartKeys[][3] = {
    {"Alarm", "AlarmTime", "07:30"},          {"Sound", "EnableAlarmChimes", "No"},
    {"Chimes", "AlarmChimes", "3"},           {"Chimes", "HourlyChimes", "Based on hour"},
    {"Display", "ShowFreeMemory", "No"},      {"Display", "ShowFreeResources", "No"},
    {"Display", "ShowCurrentTime", "Yes"},    {"Display", "Use12HourFormat", "No"},
    {"Sound", "EnableHourlyChimes", "Yes"},   {"Sound", "SoundCard", "Yes"},
    {"Sound", "InternalSounds", "Yes"},       {"Sound", "HourlyWavFile", ""},
    {"Sound", "AlarmWavFile", ""},            {"Iconic Display", "ValueInit", "RealTime"},
    {"Iconic Display", "ValueType", "Absolute"}, {"Icon", "AlwaysOnTop", "No"},
    {"Icon", "HideIcon", "No"},
};

void writeFirstStartKeys() {
  for (const auto& k : kFirstStartKeys) WritePrivateProfileString(k[0], k[1], k[2], kIni);
}

int waitForExit(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ProfileWriteFailureTest : public ::testing::Test {
 protected:
  std::string iniPath() const { return dir_.file(kIni); }
  profile_test::TempDirectory dir_;
  profile_test::SettingsDirectoryGuard guard_{dir_.path()};
};

TEST_F(ProfileWriteFailureTest, OneProcedureWritesTheWholeFileOrNothing) {
  // A file may grow to 200 bytes only: the first start's file does not fit. Written key by
  // key, the keys before the limit would make a file of half the settings.
  const std::string path = iniPath();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{200, 200};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    std::string said = stderrOf([] {
      platform::ProfileWriteScope procedure;
      writeFirstStartKeys();
      char value[16];
      // What the procedure wrote reads back as written while it runs; the write at its
      // end fails.
      GetPrivateProfileString("Alarm", "AlarmTime", "", value, sizeof value, kIni);
      if (std::strcmp(value, "07:30") != 0) _exit(4);
    });
    std::string expected = "horlogix: cannot save the settings to " + path +
                           ": File too large; the file is left as it was and these changes are not saved\n";
    if (said != expected) {
      std::fprintf(stdout, "%s", said.c_str());
      _exit(1);
    }
    _exit(0);
  }
  EXPECT_EQ(waitForExit(child), 0) << "the line on stderr was not the one expected";
  EXPECT_FALSE(std::filesystem::exists(iniPath())) << "a part of the settings was written: "
                                                   << readFile(iniPath());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()), 0)
      << "a temporary was left";

  // Where it fits, the same procedure's file is complete, and a read inside the
  // procedure sees the values already.
  {
    platform::ProfileWriteScope procedure;
    writeFirstStartKeys();
    EXPECT_EQ(GetPrivateProfileInt("Chimes", "AlarmChimes", 0, kIni), 3);
    WritePrivateProfileString("Icon", "X", "12", kIni);
    EXPECT_EQ(readFile(iniPath()).find("X=12"), std::string::npos) << "written before the procedure ended";
  }
  const std::string file = readFile(iniPath());
  for (const auto& k : kFirstStartKeys) {
    EXPECT_NE(file.find(std::string(k[1]) + "=" + k[2] + "\n"), std::string::npos) << k[1];
  }
  EXPECT_NE(file.find("X=12\n"), std::string::npos);
}

// A read inside a procedure answers from the kept changes carried out in memory, and the
// file stays as it was until the procedure ends: every key reads the same inside as it
// does from the file written at the end.
TEST_F(ProfileWriteFailureTest, AReadInsideAProcedureSeesItsWritesBeforeTheFileHasThem) {
  const std::string before =
      "; kept as it is\r\n[Icon]\r\nX=1\r\nY=2\r\n[Old]\r\nGone=yes\r\n[alarm]\r\nAlarmTime=06:00\r\n";
  writeFile(iniPath(), before);
  const char* const kRead[][2] = {{"Icon", "X"},  {"icon", "y"},   {"Old", "Gone"},
                                  {"Alarm", "AlarmTime"}, {"New", "Key"}, {"Icon", "Missing"}};
  std::vector<std::string> inside;
  {
    platform::ProfileWriteScope procedure;
    WritePrivateProfileString("Icon", "X", "  5 ", kIni);
    WritePrivateProfileString("ICON", "Y", nullptr, kIni);       // a key deleted
    WritePrivateProfileString("Old", nullptr, nullptr, kIni);    // a section deleted
    WritePrivateProfileString("ALARM", "alarmtime", "07:30", kIni);
    WritePrivateProfileString("New", "Key", "v=1", kIni);
    WritePrivateProfileString("Bad", "Key", "two\nlines", kIni);  // refused: changes nothing
    for (const auto& k : kRead) {
      char value[32];
      GetPrivateProfileString(k[0], k[1], "(none)", value, sizeof value, kIni);
      inside.push_back(value);
    }
    EXPECT_EQ(readFile(iniPath()), before) << "written before the procedure ended";
  }
  EXPECT_NE(readFile(iniPath()), before) << "not written at the procedure's end";
  for (std::size_t i = 0; i < std::size(kRead); ++i) {
    char value[32];
    GetPrivateProfileString(kRead[i][0], kRead[i][1], "(none)", value, sizeof value, kIni);
    EXPECT_EQ(inside[i], value) << kRead[i][0] << "/" << kRead[i][1];
  }
  EXPECT_EQ(inside[0], "5");
  EXPECT_EQ(inside[3], "07:30");
  EXPECT_EQ(inside[4], "v=1");

  // With another file's change kept too, the read puts every kept change on the disk
  // first, as before.
  {
    platform::ProfileWriteScope procedure;
    WritePrivateProfileString("Other", "A", "1", "other.ini");
    WritePrivateProfileString("Icon", "X", "6", kIni);
    EXPECT_EQ(GetPrivateProfileInt("Icon", "X", 0, kIni), 6);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("other.ini")));
    EXPECT_NE(readFile(iniPath()).find("X=6"), std::string::npos);
  }
}

TEST_F(ProfileWriteFailureTest, AFileTooLargeToHoldStillGetsEveryChangeOfTheProcedure) {
  const std::string junk(5 << 20, 'j');
  writeFile(iniPath(), "[Junk]\nBig=" + junk + "\n[Icon]\nX=1\n");
  {
    platform::ProfileWriteScope procedure;
    WritePrivateProfileString("Icon", "X", "2", kIni);
    WritePrivateProfileString("Icon", "Y", "3", kIni);
    WritePrivateProfileString("Alarm", "AlarmTime", "07:30", kIni);
  }
  EXPECT_EQ(readFile(iniPath()),
            "[Junk]\nBig=" + junk + "\n[Icon]\nX=2\nY=3\n\n[Alarm]\nAlarmTime=07:30\n");
}

TEST_F(ProfileWriteFailureTest, AFileThatIsNoRegularFileIsSaidOncePerCause) {
  const struct {
    const char* what;
    int (*make)(const char*);
    const char* reason;
  } cases[] = {
      {"FIFO", [](const char* p) { return mkfifo(p, 0600); }, "it is a FIFO, not a settings file"},
      {"directory", [](const char* p) { return mkdir(p, 0700); }, "it is a directory, not a settings file"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.make(iniPath().c_str()), 0) << c.what;
    const std::string said = stderrOf([] {
      for (int round = 0; round < 3; ++round) {
        char value[16];
        GetPrivateProfileString("Icon", "X", "", value, sizeof value, kIni);
        WritePrivateProfileString("Icon", "X", "1", kIni);
        platform::ProfileWriteScope procedure;
        writeFirstStartKeys();
      }
    });
    EXPECT_EQ(said, "horlogix: cannot read the settings from " + iniPath() + ": " + c.reason +
                        "; the settings in force are kept (the defaults at a first start)\n"
                        "horlogix: cannot save the settings to " + iniPath() + ": " + c.reason +
                        "; the file is left as it was and these changes are not saved\n")
        << c.what;
    std::filesystem::remove(iniPath());
  }
}

TEST_F(ProfileWriteFailureTest, AnUnreadableFileIsSaidOnceAndReadsAsMissing) {
  writeFile(iniPath(), "[Icon]\nX=1\n");
  chmod(iniPath().c_str(), 0600);
  chmod(dir_.path().c_str(), 0755);
  if (geteuid() != 0) chmod(iniPath().c_str(), 0);  // unreadable for its owner too
  const std::string path = iniPath();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root reads every file: the reader becomes another user, for whom the file is closed.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const std::string said = stderrOf([] {
      for (int round = 0; round < 2; ++round) {
        if (GetPrivateProfileInt("Icon", "X", -100, kIni) != -100) _exit(2);
      }
    });
    _exit(said == "horlogix: cannot read the settings from " + path +
                      ": Permission denied; the settings in force are kept (the defaults at a "
                      "first start)\n"
              ? 0
              : 1);
  }
  EXPECT_EQ(waitForExit(child), 0) << "1: not the one line expected, 2: a value was read";
  chmod(iniPath().c_str(), 0600);
  EXPECT_EQ(readFile(iniPath()), "[Icon]\nX=1\n");
}

TEST_F(ProfileWriteFailureTest, AReadOnlyFileIsSaidAndKept) {
  writeFile(iniPath(), "[Icon]\nX=1\n");
  chmod(iniPath().c_str(), 0444);
  const std::string said = stderrOf([] {
    EXPECT_FALSE(WritePrivateProfileString("Icon", "X", "2", kIni));
    EXPECT_FALSE(WritePrivateProfileString("Icon", "Y", "2", kIni));
  });
  EXPECT_EQ(said, "horlogix: cannot save the settings to " + iniPath() +
                      ": the file may not be written (mode 0444); the file is left as it was and "
                      "these changes are not saved\n");
  EXPECT_EQ(readFile(iniPath()), "[Icon]\nX=1\n");
}

}  // namespace
