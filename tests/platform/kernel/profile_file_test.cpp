// Profile files on disk: what a write leaves behind (mode, links, no stray files),
// writes that cannot happen, huge lines and files, and instances writing at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/kernel/profile_file.h"
#include "platform/win16.h"
#include "platform/kernel/profile_test_support.h"

namespace {

using profile_test::readFile;
using profile_test::writeFile;

constexpr const char* kIni = "horlogix.ini";

class ProfileFileTest : public ::testing::Test {
 protected:
  std::string iniPath() const { return dir_.file(kIni); }
  std::vector<std::string> directoryEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  profile_test::TempDirectory dir_;
  profile_test::SettingsDirectoryGuard guard_{dir_.path()};
};

int waitForExit(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ProfileFileTest, AWriteKeepsTheFileModeAndLeavesNoOtherFile) {
  writeFile(iniPath(), "[Icon]\nX=1\n");
  chmod(iniPath().c_str(), 0640);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(WritePrivateProfileString("Icon", "X", std::to_string(i).c_str(), kIni));
  }
  EXPECT_EQ(profile_test::fileMode(iniPath()), 0640u);
  EXPECT_EQ(directoryEntries(), std::vector<std::string>{kIni});
}

// A read is served from the text of the last file read while that file stays the same:
// each change another program makes between two reads is seen by the second, including
// those that keep the size and the inode, and those made in the same clock tick.
TEST_F(ProfileFileTest, EveryChangeOfAnotherWriterIsSeenByTheNextRead) {
  const std::string path = iniPath();
  auto rewriteInPlace = [&](const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  };
  const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  auto makeOld = [&] { ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0); };
  struct Case {
    const char* what;
    bool oldFile;  // its times an hour old at the first read
    std::function<void()> change;
  };
  const Case cases[] = {
      {"rewritten in place in the same tick", false, [&] { rewriteInPlace("[Icon]\nX=2\n"); }},
      {"an old file rewritten in place", true, [&] { rewriteInPlace("[Icon]\nX=2\n"); }},
      {"rewritten in place, its modification time put back", true,
       [&] {
         rewriteInPlace("[Icon]\nX=2\n");
         makeOld();
       }},
      {"replaced by another file of the same size and times", true,
       [&] {
         writeFile(path + ".new", "[Icon]\nX=2\n");
         ASSERT_EQ(utimensat(AT_FDCWD, (path + ".new").c_str(), anHourAgo, 0), 0);
         ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
       }},
      {"removed", true, [&] { ASSERT_EQ(unlink(path.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, "[Icon]\nX=1\n");
    if (c.oldFile) makeOld();
    EXPECT_EQ(GetPrivateProfileInt("Icon", "X", 0, kIni), 1);
    EXPECT_EQ(GetPrivateProfileInt("Icon", "X", 0, kIni), 1);  // from the text held
    c.change();
    const int expected = c.what == std::string("removed") ? 0 : 2;
    EXPECT_EQ(GetPrivateProfileInt("Icon", "X", 0, kIni), expected);
    char text[8];
    GetPrivateProfileString("Icon", "X", "none", text, sizeof text, kIni);
    EXPECT_STREQ(text, expected == 0 ? "none" : "2");
  }
}

TEST_F(ProfileFileTest, AWriteThroughASymbolicLinkUpdatesItsTarget) {
  profile_test::TempDirectory elsewhere;
  const std::string target = elsewhere.file("real.ini");
  writeFile(target, "[Icon]\nX=1\n");
  ASSERT_EQ(symlink(target.c_str(), iniPath().c_str()), 0);
  EXPECT_TRUE(WritePrivateProfileString("Icon", "X", "2", kIni));
  EXPECT_TRUE(std::filesystem::is_symlink(iniPath()));
  EXPECT_EQ(readFile(target), "[Icon]\nX=2\n");
}

// Links as dotfile managers make them: each write goes through to the end of the chain,
// which is created when it is missing, and the links stay links.
TEST_F(ProfileFileTest, LinksOfEveryShapeAreWrittenThrough) {
  profile_test::TempDirectory elsewhere;
  const struct {
    const char* what;
    std::string linkText;         // what the settings file's link says
    std::string hop;              // a second link on the way, if any
    std::string target;           // where the settings end up
    bool targetExists;
  } cases[] = {
      {"absolute", elsewhere.file("a.ini"), "", elsewhere.file("a.ini"), true},
      {"relative", "sub/b.ini", "", dir_.file("sub/b.ini"), true},
      {"chain", elsewhere.file("hop"), elsewhere.file("c.ini"), elsewhere.file("c.ini"), true},
      {"dangling", elsewhere.file("new.ini"), "", elsewhere.file("new.ini"), false},
  };
  std::filesystem::create_directory(dir_.file("sub"));
  for (const auto& c : cases) {
    if (c.targetExists) writeFile(c.target, "; kept\n[Icon]\nX=1\n");
    if (!c.hop.empty()) {
      ASSERT_EQ(symlink(c.hop.c_str(), c.linkText.c_str()), 0) << c.what;
    }
    ASSERT_EQ(symlink(c.linkText.c_str(), iniPath().c_str()), 0) << c.what;
    EXPECT_TRUE(WritePrivateProfileString("Icon", "X", "2", kIni)) << c.what;
    EXPECT_TRUE(std::filesystem::is_symlink(iniPath())) << c.what;
    EXPECT_EQ(readFile(c.target), c.targetExists ? "; kept\n[Icon]\nX=2\n" : "[Icon]\nX=2\n")
        << c.what;
    char value[8];
    GetPrivateProfileString("Icon", "X", "", value, sizeof value, kIni);
    EXPECT_STREQ(value, "2") << c.what;
    std::filesystem::remove(iniPath());
  }
  // No temporary was left in either directory.
  EXPECT_EQ(directoryEntries(), std::vector<std::string>{"sub"});
}

// A file the user may not write is never replaced, even where the directory would allow
// the rename: read-only by its mode, read-only behind a link, and (as root can test it)
// owned by someone else without write permission for us.
TEST_F(ProfileFileTest, AFileTheUserMayNotWriteIsNeverReplaced) {
  const std::string before = "; mine\n[Icon]\nX=1\n";
  profile_test::TempDirectory elsewhere;
  const std::string linked = elsewhere.file("linked.ini");
  for (const bool throughLink : {false, true}) {
    const std::string file = throughLink ? linked : iniPath();
    writeFile(file, before);
    chmod(file.c_str(), 0444);
    if (throughLink) {
      ASSERT_EQ(symlink(linked.c_str(), iniPath().c_str()), 0);
    }
    EXPECT_FALSE(WritePrivateProfileString("Icon", "X", "2", kIni)) << throughLink;
    EXPECT_FALSE(WritePrivateProfileString("Icon", "X", nullptr, kIni)) << throughLink;
    EXPECT_EQ(readFile(file), before) << throughLink;
    EXPECT_EQ(profile_test::fileMode(file), 0444u) << throughLink;
    std::filesystem::remove(iniPath());
  }
  EXPECT_TRUE(directoryEntries().empty());
  EXPECT_EQ(std::filesystem::directory_iterator(elsewhere.path())->path().filename(), "linked.ini");

  if (geteuid() != 0) return;  // only root can make a file of another owner
  writeFile(iniPath(), before);
  chmod(iniPath().c_str(), 0644);
  chmod(dir_.path().c_str(), 0777);  // anyone may rename in the directory
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(WritePrivateProfileString("Icon", "X", "2", kIni) ? 1 : 0);
  }
  EXPECT_EQ(waitForExit(child), 0) << "1: the file of another owner was replaced";
  chmod(dir_.path().c_str(), 0700);
  EXPECT_EQ(readFile(iniPath()), before);
}

// What killed writes left: temporaries nobody holds are removed at the first read or
// write of the file; a temporary a writer still holds, and names that only look alike,
// are left alone.
TEST_F(ProfileFileTest, OrphanedTemporariesAreRemovedAtFirstUse) {
  for (const bool firstIsWrite : {false, true}) {
    profile_test::TempDirectory dir;
    profile_test::SettingsDirectoryGuard guard(dir.path());
    writeFile(dir.file(kIni), "[Icon]\nX=1\n");
    for (const char* name : {".horlogix.ini.Ab12Cd", ".horlogix.ini.zzzzzz", ".horlogix.ini.held00",
                             ".horlogix.ini.keep", ".other.ini.Ab12Cd", "horlogix.ini.Ab12Cd"}) {
      writeFile(dir.file(name), "[Icon]\nX=half");
    }
    // A writer at work: it holds its temporary locked through its own descriptor.
    const int held = open(dir.file(".horlogix.ini.held00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    if (firstIsWrite) {
      EXPECT_TRUE(WritePrivateProfileString("Icon", "X", "2", kIni));
    } else {
      EXPECT_EQ(GetPrivateProfileInt("Icon", "X", 0, kIni), 1);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".horlogix.ini.held00", ".horlogix.ini.keep",
                                               ".other.ini.Ab12Cd", "horlogix.ini",
                                               "horlogix.ini.Ab12Cd"}))
        << (firstIsWrite ? "write" : "read");
    close(held);
  }
}

// The write runs in a child without the right to write the directory (root gives up
// its privileges there, since root may write anywhere). The file itself is the writer's,
// so what stops the write is the directory alone, whoever runs the test.
TEST_F(ProfileFileTest, AnUnwritableDirectoryLeavesTheFileIntactAndSaysSoOnce) {
  const std::string before = "; mine\n[Icon]\nX=1\n";
  writeFile(iniPath(), before);
  chmod(iniPath().c_str(), 0644);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(iniPath().c_str(), 65534, 65534), 0);
  }
  chmod(dir_.path().c_str(), 0555);
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    if (WritePrivateProfileString("Icon", "X", "2", kIni)) _exit(1);
    if (WritePrivateProfileString("Icon", "X", nullptr, kIni)) _exit(1);
    char value[8];
    GetPrivateProfileString("Icon", "X", "", value, sizeof value, kIni);
    _exit(std::strcmp(value, "1") == 0 ? 0 : 2);
  }
  close(errors[1]);
  EXPECT_EQ(waitForExit(child), 0) << "1: a write succeeded, 2: the old value no longer reads";
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = read(errors[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<std::size_t>(n));
  close(errors[0]);
  // Both writes fail for the same reason: one line, naming the file and the reason.
  EXPECT_EQ(said, "horlogix: cannot save the settings to " + iniPath() + ": cannot make a new file in " +
                      dir_.path() + ": Permission denied; the file is left as it was and "
                      "these changes are not saved\n");
  EXPECT_EQ(readFile(iniPath()), before);
  chmod(dir_.path().c_str(), 0700);
  EXPECT_EQ(directoryEntries(), std::vector<std::string>{kIni});
}

TEST_F(ProfileFileTest, ASettingsFileThatIsNoRegularFileReadsAsMissingAndIsNotReplaced) {
  const struct {
    const char* what;
    int (*make)(const char*);
    bool (*stillThere)(const std::string&);
  } cases[] = {
      {"FIFO", [](const char* p) { return mkfifo(p, 0600); },
       [](const std::string& p) { return std::filesystem::is_fifo(p); }},
      {"directory", [](const char* p) { return mkdir(p, 0700); },
       [](const std::string& p) { return std::filesystem::is_directory(p); }},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.make(iniPath().c_str()), 0) << c.what;
    char value[16];
    // A FIFO must not block the read.
    EXPECT_EQ(GetPrivateProfileString("Icon", "X", "dflt", value, sizeof value, kIni), 4) << c.what;
    EXPECT_FALSE(WritePrivateProfileString("Icon", "X", "1", kIni)) << c.what;
    EXPECT_TRUE(c.stillThere(iniPath())) << c.what;
    std::filesystem::remove(iniPath());
  }
}

TEST_F(ProfileFileTest, MegabyteLinesReadBoundedAndSurviveAWrite) {
  const std::string megabyte(1 << 20, 'b');
  const std::string before = "[Icon]\nBig=" + megabyte + "\nX=5\n[" + megabyte + "]\nY=1\n";
  writeFile(iniPath(), before);

  const std::optional<std::string> big = platform::readProfileValue(iniPath(), "Icon", "Big");
  ASSERT_TRUE(big);
  EXPECT_EQ(*big, std::string(platform::kKeptLineBytes - 4, 'b'));
  char value[128];
  EXPECT_EQ(GetPrivateProfileString("Icon", "Big", "", value, sizeof value, kIni), 127);
  EXPECT_EQ(GetPrivateProfileInt("Icon", "X", 0, kIni), 5);
  EXPECT_EQ(GetPrivateProfileInt("Icon", "Y", -100, kIni), -100) << "Y lies in another section";

  EXPECT_TRUE(WritePrivateProfileString("Icon", "Z", "1", kIni));
  EXPECT_EQ(readFile(iniPath()),
            "[Icon]\nBig=" + megabyte + "\nX=5\nZ=1\n[" + megabyte + "]\nY=1\n");
}

TEST_F(ProfileFileTest, FiftyMegabytesOfJunkReadWithBoundedMemory) {
  // One megabyte of junk: binary bytes and NULs, lines short and long, stray brackets.
  std::string block;
  for (int i = 0; block.size() < (1u << 20); ++i) {
    block += "[Junk" + std::to_string(i) + "]\nkey=" + std::string(i % 700, '=') + "\n";
    block += std::string(i % 3, '\0') + "\xff\xfe[" + std::string(i % 97, ']') + "\r\n";
  }
  {
    const int fd = open(iniPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    const std::string tail = "[Icon]\nX=7";
    ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    close(fd);
  }
  const auto size = std::filesystem::file_size(iniPath());

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long peakBefore = usage.ru_maxrss;
  EXPECT_EQ(GetPrivateProfileInt("Icon", "X", 0, kIni), 7);
  EXPECT_TRUE(WritePrivateProfileString("Icon", "Y", "8", kIni));
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss - peakBefore, 8 * 1024) << "kilobytes more at the peak";

  EXPECT_EQ(std::filesystem::file_size(iniPath()), size + 5);
  std::ifstream in(iniPath(), std::ios::binary);
  std::string chunk(block.size(), '\0');
  for (int i = 0; i < 50; ++i) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    ASSERT_EQ(chunk, block) << "block " << i;
  }
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rest, "[Icon]\nX=7\nY=8\n");
}

// Instances writing their own keys at once: every write lands, nothing else is lost, and
// a reader meanwhile always finds a whole file.
TEST_F(ProfileFileTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kKeys = 5;
  constexpr int kRounds = 20;
  writeFile(iniPath(), "; kept\n[Anchor]\nKeep=yes\n");
  const std::string done = dir_.file("done");  // made by the test once the writers ended

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string section = "Writer" + std::to_string(w);
      for (int round = 1; round <= kRounds; ++round) {
        for (int k = 0; k < kKeys; ++k) {
          const std::string key = "K" + std::to_string(k);
          if (!WritePrivateProfileString(section.c_str(), key.c_str(), std::to_string(round).c_str(), kIni)) _exit(1);
        }
      }
      _exit(0);
    }
    writers.push_back(child);
  }
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (access(done.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
      char value[8];
      GetPrivateProfileString("Anchor", "Keep", "", value, sizeof value, kIni);
      if (std::strcmp(value, "yes") != 0) _exit(1);
      if (readFile(iniPath()).rfind("; kept\n[Anchor]\nKeep=yes\n", 0) != 0) _exit(2);
    }
    _exit(0);
  }
  for (pid_t writer : writers) EXPECT_EQ(waitForExit(writer), 0) << "a write failed";
  writeFile(done, "");
  EXPECT_EQ(waitForExit(reader), 0) << "1: the anchor key was missing, 2: the file was torn";
  std::filesystem::remove(done);

  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string section = "Writer" + std::to_string(w);
      const std::string key = "K" + std::to_string(k);
      EXPECT_EQ(GetPrivateProfileInt(section.c_str(), key.c_str(), 0, kIni), kRounds) << section << key;
    }
  }
  EXPECT_EQ(readFile(iniPath()).rfind("; kept\n[Anchor]\nKeep=yes\n", 0), 0u);
  EXPECT_EQ(directoryEntries(), std::vector<std::string>{kIni});
}

}  // namespace
