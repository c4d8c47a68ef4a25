// The file picker's behaviour on a fixture directory: where it starts, moving up and
// down, confirming typed names, the missing-file and unreadable-directory messages, and
// a long path chosen whole.
#include "platform/commdlg/picker_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Kind = PickerOutcome::Kind;
using Names = std::vector<std::string>;

class PickerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/horlogix-picker-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "sounds" / "deep");
    std::ofstream(root_ / "sounds" / "ding.wav") << "x";
    std::ofstream(root_ / "sounds" / "BELL.WAV") << "x";
    std::ofstream(root_ / "sounds" / "read.me") << "x";
    std::ofstream(root_ / "top.wav") << "x";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Both existence flags are on here; a test that wants them off changes its copy.
  PickerRequest request(const std::string& directory, const std::string& name = "") const {
    PickerRequest r;
    r.initialDirectory = directory;
    r.initialName = name;
    r.patterns = "*.wav";
    r.pathMustExist = true;
    r.fileMustExist = true;
    return r;
  }
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }
  fs::path root_;
};

TEST_F(PickerFixture, StartsInTheGivenDirectoryWithItsMatchingFiles) {
  PickerModel picker(request(at("sounds"), "ding.wav"));
  EXPECT_EQ(picker.directory(), at("sounds"));
  EXPECT_EQ(picker.startName(), "ding.wav");
  EXPECT_EQ(picker.listing().files, (Names{"BELL.WAV", "ding.wav"}));
  EXPECT_EQ(picker.listing().directories, (Names{"..", "deep"}));
}

TEST_F(PickerFixture, WithoutADirectoryOrWithAMissingOneStartsInTheWorkingDirectory) {
  const fs::path old = fs::current_path();
  // The working directory belongs to the whole process, so it is changed just while the two models
  // are built and put back before the checks and before TearDown removes the root.
  fs::current_path(root_);
  PickerModel bare(request("", "DING.WAV"));
  PickerModel missing(request(at("gone")));
  fs::current_path(old);
  EXPECT_EQ(bare.directory(), root_.string());
  EXPECT_EQ(bare.startName(), "DING.WAV");
  EXPECT_EQ(missing.directory(), root_.string());
}

TEST_F(PickerFixture, ParentEntryAndSubdirectories) {
  PickerModel picker(request(at("sounds")));
  EXPECT_EQ(picker.openDirectory("deep").kind, Kind::Relisted);
  EXPECT_EQ(picker.directory(), at("sounds/deep"));
  EXPECT_TRUE(picker.listing().files.empty());
  // The first step up leads from deep to sounds, the second from there to the root.
  picker.openDirectory("..");
  picker.openDirectory("..");
  EXPECT_EQ(picker.directory(), root_.string());
  EXPECT_EQ(picker.listing().files, (Names{"top.wav"}));
}

TEST_F(PickerFixture, ConfirmingTypedNames) {
  const char* oldHome = std::getenv("HOME");
  // Copied, because setenv may invalidate the text getenv returned; the old pointer is afterwards
  // only compared with null.
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  setenv("HOME", root_.c_str(), 1);
  struct Case {
    std::string typed;
    Kind kind;
    std::string path;  // the file chosen, or the directory shown afterwards
  };
  // Relative names start from sounds and outer blanks are dropped. A directory is opened instead
  // of chosen, and empty text lists the current one again.
  const Case cases[] = {
      {"ding.wav", Kind::Chosen, at("sounds/ding.wav")},
      {"  BELL.WAV ", Kind::Chosen, at("sounds/BELL.WAV")},
      {"../top.wav", Kind::Chosen, at("top.wav")},
      {"~/top.wav", Kind::Chosen, at("top.wav")},
      {at("sounds/read.me"), Kind::Chosen, at("sounds/read.me")},  // any file typed
      {"deep", Kind::Relisted, at("sounds/deep")},
      {"~", Kind::Relisted, root_.string()},
      {"", Kind::Relisted, at("sounds")},
  };
  for (const Case& c : cases) {
    // A new model for each case, since confirming a directory moves the model and would shift the
    // base of the next relative name.
    PickerModel picker(request(at("sounds")));
    PickerOutcome outcome = picker.confirm(c.typed);
    EXPECT_EQ(outcome.kind, c.kind) << c.typed;
    EXPECT_EQ(outcome.kind == Kind::Chosen ? outcome.path : picker.directory(), c.path) << c.typed;
  }
  if (oldHome != nullptr) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(PickerFixture, APatternTypedBecomesTheFilter) {
  PickerModel picker(request(at("sounds")));
  EXPECT_EQ(picker.confirm("*.me").kind, Kind::Relisted);
  EXPECT_EQ(picker.listing().files, (Names{"read.me"}));
  // The part before the last slash moves the picker up to the root and the rest becomes the
  // filter; top.wav matches although the pattern is in capitals.
  EXPECT_EQ(picker.confirm("../*.WAV").kind, Kind::Relisted);
  EXPECT_EQ(picker.directory(), root_.string());
  EXPECT_EQ(picker.listing().files, (Names{"top.wav"}));
}

TEST_F(PickerFixture, MissingFileOrPathNamesItAndKeepsThePickerWhereItWas) {
  PickerModel picker(request(at("sounds")));
  PickerOutcome file = picker.confirm("gone.wav");
  EXPECT_EQ(file.kind, Kind::Message);
  EXPECT_NE(file.message.find("gone.wav"), std::string::npos) << file.message;
  EXPECT_NE(file.message.find("File not found"), std::string::npos) << file.message;
  // Here the directory nowhere is missing, not just the file, which gives a different message.
  PickerOutcome path = picker.confirm("nowhere/gone.wav");
  EXPECT_EQ(path.kind, Kind::Message);
  EXPECT_NE(path.message.find("nowhere/gone.wav"), std::string::npos) << path.message;
  EXPECT_NE(path.message.find("Path does not exist"), std::string::npos) << path.message;
  EXPECT_EQ(picker.directory(), at("sounds"));

  // A pipe named like a sound file is refused: opening it would wait for a writer.
  ASSERT_EQ(mkfifo(at("sounds/pipe.wav").c_str(), 0600), 0);
  PickerOutcome pipe = picker.confirm("pipe.wav");
  EXPECT_EQ(pipe.kind, Kind::Message);
  EXPECT_NE(pipe.message.find("pipe.wav"), std::string::npos) << pipe.message;

  // Without the two flags a missing file is a valid choice (for a file to be made).
  PickerRequest lenient = request(at("sounds"));
  lenient.pathMustExist = lenient.fileMustExist = false;
  PickerModel free(lenient);
  EXPECT_EQ(free.confirm("new.wav").kind, Kind::Chosen);
}

// Permissions do not stop root, so a root run checks the refusal in a child that has
// given up root; without that possibility the case is skipped.
TEST_F(PickerFixture, UnreadableDirectoryGivesAMessageAndKeepsTheListing) {
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The child has to list sounds after giving up root, so others need read as well as search
  // permission there; for the root directory search is enough.
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(root_ / "sounds", readable);
  fs::create_directory(root_ / "sounds" / "locked");
  fs::permissions(root_ / "sounds" / "locked", fs::perms::none);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // Built after root is given up, so that sounds is listed, and locked refused, with the child's
    // rights.
    PickerModel picker(request(at("sounds")));
    PickerOutcome outcome = picker.openDirectory("locked");
    // The refused move must leave the old state whole: still in sounds, with its two .wav files
    // listed.
    const bool ok = outcome.kind == Kind::Message &&
                    outcome.message.find("locked") != std::string::npos &&
                    outcome.message.find("cannot be read") != std::string::npos &&
                    picker.directory() == at("sounds") && picker.listing().files.size() == 2;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Given back before the checks below, which may leave the test early, so that TearDown can enter
  // and remove the directory.
  fs::permissions(root_ / "sounds" / "locked", fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "running as root and could not give it up";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PickerFixture, ALongPathIsChosenWhole) {
  // Each part adds 29 characters with its slash. From a 27 character root, ten parts give 317, and
  // the file name with its slash makes 344, beyond the 300 asserted below.
  fs::path deep = root_;
  while (deep.string().size() < 290) deep /= "a-directory-with-a-long-name";
  fs::create_directories(deep);
  const fs::path file = deep / "chime-with-a-long-name.wav";
  std::ofstream(file) << "x";
  ASSERT_GT(file.string().size(), 300u);
  PickerModel picker(request(deep.string()));
  PickerOutcome outcome = picker.confirm("chime-with-a-long-name.wav");
  ASSERT_EQ(outcome.kind, Kind::Chosen);
  EXPECT_EQ(outcome.path, file.string());
}

}  // namespace
}  // namespace platform
