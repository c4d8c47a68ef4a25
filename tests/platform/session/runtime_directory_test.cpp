// The runtime directory is used only when it is the user's own, a real directory and
// closed to others; every refusal says which of these failed.
#include "platform/session/runtime_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <optional>
#include <string>

#include "temp_directory.h"

namespace {

using platform::session::privateRuntimeDirectory;
using platform::session::runtimeDirectoryProblem;

// Gives one environment variable a value, or unsets it when value is null, for the length of a
// scope. The destructor puts back what the constructor found, so a failed ASSERT that returns
// early from a test still restores it.
class EnvironmentGuard {
 public:
  EnvironmentGuard(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv or unsetenv runs, since either may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) setenv(name, value, 1); else unsetenv(name);
  }
  ~EnvironmentGuard() {
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  // Empty when the variable was not set at all, which the destructor tells apart from set to "".
  std::optional<std::string> old_;
};

// A directory of the given mode in the test's own directory.
std::string makeDirectory(const TestTempDirectory& own, const std::string& name, mode_t mode) {
  std::string path = own.file(name);
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
  // The umask trims the mode given to mkdir but not to chmod: under umask 022, a mkdir with 0777
  // would yield 0755.
  EXPECT_EQ(chmod(path.c_str(), mode), 0);
  return path;
}

TEST(RuntimeDirectory, OnlyAPrivateDirectoryOfTheUsersOwnIsUsed) {
  TestTempDirectory own("runtime-test");
  std::string fine = makeDirectory(own, "fine", 0700);
  std::string open = makeDirectory(own, "open", 0777);
  std::string group = makeDirectory(own, "group", 0750);
  std::string link = fine + "-link";
  ASSERT_EQ(symlink(fine.c_str(), link.c_str()), 0);
  std::string file = fine + "-file";
  { std::ofstream(file.c_str()) << "x"; }
  struct Case {
    std::string path;
    std::string problem;  // a part of the reason, empty when fit
  } cases[] = {
      {fine, ""},
      {open, "open to other users (mode 777)"},
      {group, "open to other users (mode 750)"},
      {link, "is a symbolic link"},
      {file, "is not a directory"},
      {fine + "-missing", "cannot be read"},
  };
  for (const Case& c : cases) {
    std::string problem = runtimeDirectoryProblem(c.path);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.path;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.path << ": " << problem;
      // rfind with position 0 matches only at the start, so the reason must begin with the path.
      EXPECT_EQ(problem.rfind(c.path, 0), 0u) << "the reason names the directory: " << problem;
    }
  }
}

TEST(RuntimeDirectory, ADirectoryOfAnotherUserIsRefused) {
  TestTempDirectory own("runtime-test");
  std::string theirs = makeDirectory(own, "theirs", 0700);
  // Giving a directory away takes root; any other user tests against a directory that already
  // belongs to someone else.
  if (getuid() == 0) {
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  } else {
    theirs = "/";  // root's
  }
  std::string problem = runtimeDirectoryProblem(theirs);
  EXPECT_NE(problem.find("belongs to user"), std::string::npos) << problem;
  EnvironmentGuard runtime("XDG_RUNTIME_DIR", theirs.c_str());
  std::string error;
  // A refused XDG_RUNTIME_DIR yields an empty path and the reason, not the place under /tmp.
  EXPECT_EQ(privateRuntimeDirectory(&error), "");
  EXPECT_NE(error.find("belongs to user"), std::string::npos) << error;
}

TEST(RuntimeDirectory, XdgRuntimeDirFirstElseAPrivateOneUnderTmp) {
  TestTempDirectory own("runtime-test");
  std::string fine = makeDirectory(own, "xdg", 0700);
  std::string error;
  {
    EnvironmentGuard runtime("XDG_RUNTIME_DIR", fine.c_str());
    EXPECT_EQ(privateRuntimeDirectory(&error), fine);
  }
  {
    EnvironmentGuard runtime("XDG_RUNTIME_DIR", "relative/dir");
    EXPECT_EQ(privateRuntimeDirectory(&error), "");
    EXPECT_NE(error.find("not an absolute path"), std::string::npos) << error;
  }
  {
    // The program's own place under /tmp: removed again when this test made it.
    EnvironmentGuard runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string expected = "/tmp/horlogix-" + std::to_string(getuid());
    // Noted before the call, which may create the directory.
    const bool existed = std::filesystem::exists(expected);
    error.clear();
    std::string path = privateRuntimeDirectory(&error);
    EXPECT_EQ(path, expected) << error;
    struct stat info {};
    const bool made = lstat(path.c_str(), &info) == 0;
    // Cleanup comes before the ASSERT, which would return and leave the directory behind; info
    // already holds the mode checked below.
    if (made && !existed) rmdir(expected.c_str());
    ASSERT_TRUE(made) << path;
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

}  // namespace
