// A fresh directory of the test's own under the test temporary directory ($TMPDIR, else
// /tmp), removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TestTempDirectory {
 public:
  explicit TestTempDirectory(const std::string& name) {
    std::string pattern = testing::TempDir() + "horlogix-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "cannot make a directory like " << pattern << " for the test";
  }
  ~TestTempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TestTempDirectory(const TestTempDirectory&) = delete;
  TestTempDirectory& operator=(const TestTempDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Where a test writes a picture for people to look at: HORLOGIX_TEST_PICTURES when it is
// set (kept), else the test's own directory (removed with it).
inline std::string picturePath(const TestTempDirectory& own, const std::string& name) {
  const char* keep = std::getenv("HORLOGIX_TEST_PICTURES");
  return (keep != nullptr && *keep != '\0' ? std::string(keep) : own.path()) + "/" + name;
}
