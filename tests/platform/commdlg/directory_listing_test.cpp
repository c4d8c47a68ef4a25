// The picker's listing of a fixture directory: filtering, hidden names, "..", links and
// a directory that cannot be read.
#include "platform/commdlg/directory_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/commdlg/name_pattern.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Runs listDirectory on a real temporary tree and matchesPattern on a table of names. The fixture
// builds the tree anew for each test and removes it afterwards, so a test may change modes in it.
// The permission test does its listing in a forked child and gets the verdict back as an exit
// status.
class ListingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/horlogix-listing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* name : {"ding.wav", "CHIME.WAV", "Mixed.Wav", "notes.txt", "wav",
                             ".hidden.wav", "a.wav.bak"})
      std::ofstream(root_ / name) << "x";
    fs::create_directory(root_ / "sounds");
    fs::create_directory(root_ / ".cache");
    fs::create_directory(root_ / "Alarms.wav");  // a directory is listed as one, not as a file
    // A link counts as what it points to: link.wav is expected among the files, linked-dir among
    // the directories, and dangling.wav, whose target does not exist, in neither.
    fs::create_symlink(root_ / "ding.wav", root_ / "link.wav");
    fs::create_symlink(root_ / "sounds", root_ / "linked-dir");
    fs::create_symlink(root_ / "missing.wav", root_ / "dangling.wav");
    mkfifo((root_ / "pipe.wav").c_str(), 0600);
  }
  void TearDown() override {
    std::error_code ignored;
    // The permission test leaves sounds with no access at all; remove_all needs it readable again
    // to go through it.
    fs::permissions(root_ / "sounds", fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_F(ListingFixture, MatchingFilesAndAllDirectoriesSortedHiddenLeftOut) {
  DirectoryListing listing = listDirectory(root_.string(), "*.wav");
  EXPECT_EQ(listing.error, 0);
  EXPECT_EQ(listing.files, (Names{"CHIME.WAV", "ding.wav", "link.wav", "Mixed.Wav"}));
  EXPECT_EQ(listing.directories, (Names{"..", "Alarms.wav", "linked-dir", "sounds"}));
}

TEST_F(ListingFixture, SeveralPatternsAndEveryFile) {
  // Without a wildcard a pattern has to equal the whole name: wav picks the file wav but not
  // ding.wav.
  EXPECT_EQ(listDirectory(root_.string(), "*.txt;wav").files, (Names{"notes.txt", "wav"}));
  // The seven are ding.wav, CHIME.WAV, Mixed.Wav, notes.txt, wav, a.wav.bak and link.wav; the
  // hidden file, the dangling link and the pipe stay out.
  EXPECT_EQ(listDirectory(root_.string(), "*").files.size(), 7u);
}

TEST(DirectoryListing, RootHasNoParentEntry) {
  DirectoryListing listing = listDirectory("/", "*");
  EXPECT_EQ(listing.error, 0);
  ASSERT_FALSE(listing.directories.empty());
  EXPECT_NE(listing.directories.front(), "..");
}

TEST(DirectoryListing, MissingDirectoryReportsItsError) {
  EXPECT_EQ(listDirectory("/nonexistent-horlogix-dir", "*").error, ENOENT);
}

// Root reads every directory whatever its mode, so the refusal is tested in a child
// that gives up root first when the test runs as root.
TEST_F(ListingFixture, UnreadableDirectoryReportsPermissionDenied) {
  fs::permissions(root_ / "sounds", fs::perms::none);
  // mkdtemp made the root with mode 0700. Without search permission for others, the child would be
  // stopped there and get EACCES without sounds being tried.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The group goes first, since after setuid the process may no longer change it. _exit skips
    // the exit handlers and buffered output that fork copied from the parent.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(listDirectory((root_ / "sounds").string(), "*").error == EACCES ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "could not give up root to test the refusal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(NamePattern, WildcardsAndLetterCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A star also stands for nothing, so .wav matches *.wav, while ? takes exactly one character, so
  // d12.wav fails d?.wav.
  const Case cases[] = {
      {"ding.wav", "*.wav", true},     {"DING.WAV", "*.wav", true},
      {"ding.wave", "*.wav", false},   {"ding.wav.bak", "*.wav", false},
      {".wav", "*.wav", true},         {"a.b.wav", "*.wav", true},
      {"d1.wav", "d?.wav", true},      {"d12.wav", "d?.wav", false},
      {"abc", "a*b*c", true},          {"aXbYc", "a*b*c", true},
      {"acb", "a*b*c", false},         {"x", "", false},
      {"x.mp3", "*.wav;*.mp3", true},  {"anything", "*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  EXPECT_TRUE(hasWildcard("*.wav"));
  EXPECT_FALSE(hasWildcard("ding.wav"));
}

}  // namespace
}  // namespace platform
