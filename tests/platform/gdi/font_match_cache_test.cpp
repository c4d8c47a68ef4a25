// The font match cache: a hit answers exactly what fontconfig would, anything that may
// have changed the answer (the configuration's stamp, the font file) sends the request
// back to fontconfig, and a damaged or unwritable cache costs a match, never a font.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/font_config_stamp.h"
#include "platform/gdi/font_match.h"
#include "platform/gdi/font_match_cache.h"
#include "platform/gdi/fontconfig_library.h"
#include "platform/kernel/profile_test_support.h"

namespace {

using platform::FontMatch;
using platform::FontMatchCache;
using platform::FontMatchKey;

const FontMatchKey kArial{"ARIAL", 400, false};
const FontMatchKey kBoldSans{"sans-serif", 700, false};
const FontMatchKey kArialItalic{"ARIAL", 400, true};

FontMatch fontconfigAnswer(const FontMatchKey& key) {
  FontMatch match;
  EXPECT_TRUE(platform::matchWithFontconfig(platform::fontconfigLibrary(), key, &match)) << key.family;
  return match;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Sets a file's mtime to `seconds` after the epoch (and a nanosecond part that a
// whole-second comparison would miss).
void setMtime(const std::string& path, long seconds) {
  timespec times[2] = {{seconds, 500}, {seconds, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class FontMatchCacheTest : public ::testing::Test {
 protected:
  FontMatchCacheTest() {
    writeFile(configPlace_, "<fontconfig/>\n");
    setMtime(configPlace_, 1000000000);
  }

  // A cache as the next start of the program would open it.
  FontMatchCache open() const { return FontMatchCache(cacheFile_, {configPlace_}); }

  profile_test::TempDirectory dir_;
  std::string configPlace_ = dir_.file("fonts.conf");
  std::string cacheFile_ = dir_.file("cache/horlogix/font-matches");
};

TEST_F(FontMatchCacheTest, MissThenHitGiveFontconfigsAnswer) {
  std::vector<FontMatchKey> keys = {kArial, kBoldSans, kArialItalic};
  {
    FontMatchCache cache = open();
    for (const FontMatchKey& key : keys) {
      EXPECT_FALSE(cache.find(key).has_value()) << key.family;
      FontMatch matched;
      ASSERT_TRUE(platform::matchFont(key, &cache, &matched));
      EXPECT_EQ(matched, fontconfigAnswer(key)) << key.family;
    }
  }
  FontMatchCache next = open();
  for (const FontMatchKey& key : keys) {
    std::optional<FontMatch> hit = next.find(key);
    ASSERT_TRUE(hit.has_value()) << key.family;
    EXPECT_EQ(*hit, fontconfigAnswer(key)) << key.family;
    EXPECT_FALSE(hit->family.empty());
  }
  // The key is the request as asked, not as fontconfig understood it.
  EXPECT_FALSE(next.find(FontMatchKey{"Arial", 400, false}).has_value());
  EXPECT_FALSE(next.find(FontMatchKey{"ARIAL", 700, false}).has_value());

  struct stat status {};
  ASSERT_EQ(stat(dir_.file("cache/horlogix").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(dir_.file("cache").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  // Only the cache file is left behind, no temporary.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.file("cache/horlogix"))) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"font-matches"});
}

// Anything that may change the answer after it was stored makes the next start ask
// fontconfig again, and the new answer is stored in its place.
TEST_F(FontMatchCacheTest, AChangedConfigurationOrFontFileIsAMiss) {
  struct Change {
    const char* what;
    std::function<void(const std::string& configPlace, const std::string& fontFile)> apply;
  };
  const std::vector<Change> changes = {
      {"configuration touched", [](const std::string& place, const std::string&) { setMtime(place, 1000000001); }},
      {"configuration removed", [](const std::string& place, const std::string&) { unlink(place.c_str()); }},
      {"font file touched", [](const std::string&, const std::string& font) { setMtime(font, 1600000001); }},
      {"font file grown", [](const std::string&, const std::string& font) {
         std::ofstream(font, std::ios::binary | std::ios::app) << '\0';
         setMtime(font, 1600000000);
       }},
      {"font file removed", [](const std::string&, const std::string& font) { unlink(font.c_str()); }},
      {"font file now a directory", [](const std::string&, const std::string& font) {
         unlink(font.c_str());
         mkdir(font.c_str(), 0700);
       }},
  };
  const FontMatch real = fontconfigAnswer(kArial);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    std::filesystem::remove_all(dir_.file("cache"));
    std::filesystem::remove_all(dir_.file("font.ttf"));
    writeFile(configPlace_, "<fontconfig/>\n");
    setMtime(configPlace_, 1000000000);
    // A font file of the test's own, so that its mtime and size can be changed.
    std::string fontFile = dir_.file("font.ttf");
    std::filesystem::copy_file(real.file, fontFile);
    setMtime(fontFile, 1600000000);
    open().store(kArial, FontMatch{fontFile, real.index, real.family});
    ASSERT_TRUE(open().find(kArial).has_value()) << "unchanged, it is a hit";

    change.apply(configPlace_, fontFile);
    FontMatchCache next = open();
    EXPECT_FALSE(next.find(kArial).has_value());
    FontMatch matched;
    ASSERT_TRUE(platform::matchFont(kArial, &next, &matched));
    EXPECT_EQ(matched, real);
    std::optional<FontMatch> rewritten = open().find(kArial);
    ASSERT_TRUE(rewritten.has_value());
    EXPECT_EQ(*rewritten, real);
  }
}

// A hit is only ever a regular file: FreeType would block on a FIFO put in a font's place.
TEST_F(FontMatchCacheTest, AHitIsARegularFile) {
  const std::string fontFile = dir_.file("empty.ttf");
  writeFile(fontFile, "");
  setMtime(fontFile, 1600000000);
  open().store(kArial, FontMatch{fontFile, 0, "Empty"});
  ASSERT_TRUE(open().find(kArial).has_value());
  unlink(fontFile.c_str());
  ASSERT_EQ(mkfifo(fontFile.c_str(), 0600), 0);
  setMtime(fontFile, 1600000000);  // the same size (0) and mtime as the file it replaced
  EXPECT_FALSE(open().find(kArial).has_value());
}

TEST_F(FontMatchCacheTest, NamesWithAnyByteRoundTrip) {
  const FontMatch real = fontconfigAnswer(kArial);
  const FontMatchKey odd{"tab\there\nnew line\\x41 \\t \x01\x7f end\\", 400, false};
  const FontMatch stored{real.file, real.index, "matched\tfamily\n\\"};
  open().store(odd, stored);
  std::optional<FontMatch> hit = open().find(odd);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(*hit, stored);
  std::string text = contents(cacheFile_);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

// A cache file that is not what the program writes counts as empty, and the next match
// replaces it with a good one.
TEST_F(FontMatchCacheTest, ADamagedCacheFileIsIgnoredAndReplaced) {
  // A good file to damage: two entries under the current stamp.
  {
    FontMatchCache cache = open();
    FontMatch ignored;
    ASSERT_TRUE(platform::matchFont(kArial, &cache, &ignored));
    ASSERT_TRUE(platform::matchFont(kBoldSans, &cache, &ignored));
  }
  const std::string good = contents(cacheFile_);
  ASSERT_EQ(std::count(good.begin(), good.end(), '\n'), 3) << good;
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string firstEntry = good.substr(header.size(), good.find('\n', header.size()) + 1 - header.size());

  std::string oversized = header;
  for (int i = 0; oversized.size() <= FontMatchCache::kMaxFileSize; ++i) {
    oversized += "padding" + std::to_string(i) + firstEntry.substr(firstEntry.find('\t'));
  }
  oversized += firstEntry;
  std::string binary = good;
  binary[header.size() + 2] = '\0';
  const std::string withAFieldMore = firstEntry.substr(0, firstEntry.size() - 1) + "\t1\n";

  struct Damage {
    const char* what;
    std::string text;
  };
  std::vector<Damage> damages = {
      {"empty", ""},
      {"binary", binary},
      {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"oversized", oversized},
      {"another format", "horlogix-font-matches/2" + good.substr(good.find('\t'))},
      {"a field too many", header + withAFieldMore},
      {"an unknown escape", header + "\\q" + firstEntry},
      {"a cut escape", header + "ARIAL\\" + firstEntry.substr(firstEntry.find('\t'))},
      {"a weight out of range", header + "ARIAL\t1001" + firstEntry.substr(firstEntry.find('\t', 6))},
      {"a relative file", header + "ARIAL\t400\t0\tfont.ttf\t0\tLiberation Sans\t1\t1\n"},
  };
  const FontMatch real = fontconfigAnswer(kArial);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(std::string(damage.what) + ": " + damage.text.substr(0, 200));
    writeFile(cacheFile_, damage.text);
    FontMatchCache cache = open();
    EXPECT_FALSE(cache.find(kArial).has_value());
    EXPECT_FALSE(cache.find(kBoldSans).has_value());
    FontMatch matched;
    ASSERT_TRUE(platform::matchFont(kArial, &cache, &matched));
    EXPECT_EQ(matched, real);
    EXPECT_EQ(contents(cacheFile_), header + firstEntry);
  }
  // Cut anywhere but at a line's end, the file is truncated and nothing in it is used.
  for (std::size_t cut = 1; cut < good.size(); ++cut) {
    if (good[cut - 1] == '\n') continue;
    writeFile(cacheFile_, good.substr(0, cut));
    FontMatchCache cache = open();
    EXPECT_FALSE(cache.find(kArial).has_value()) << cut;
    EXPECT_FALSE(cache.find(kBoldSans).has_value()) << cut;
  }
}

TEST_F(FontMatchCacheTest, TheFileStaysSmallAndKeepsTheNewest) {
  const FontMatch real = fontconfigAnswer(kArial);
  FontMatchCache cache = open();
  const std::string longName(200, 'f');
  for (int i = 0; i < 400; ++i) cache.store(FontMatchKey{longName + std::to_string(i), 400, false}, real);
  EXPECT_LE(contents(cacheFile_).size(), FontMatchCache::kMaxFileSize);
  FontMatchCache next = open();
  EXPECT_TRUE(next.find(FontMatchKey{longName + "399", 400, false}).has_value());
  EXPECT_FALSE(next.find(FontMatchKey{longName + "0", 400, false}).has_value());
}

// Where the cache cannot be written the font is matched all the same, at every start.
TEST_F(FontMatchCacheTest, AnUnwritableCacheStillMatches) {
  writeFile(dir_.file("blocker"), "a file where the cache directory would be");
  ASSERT_EQ(mkdir(dir_.file("directory").c_str(), 0700), 0);
  const FontMatch real = fontconfigAnswer(kArial);
  for (const std::string& file :
       {dir_.file("blocker/horlogix/font-matches"), dir_.file("directory"), std::string()}) {
    SCOPED_TRACE(file);
    for (int start = 0; start < 2; ++start) {
      FontMatchCache cache(file, {configPlace_});
      EXPECT_FALSE(cache.find(kArial).has_value());
      FontMatch matched;
      ASSERT_TRUE(platform::matchFont(kArial, &cache, &matched));
      EXPECT_EQ(matched, real);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("directory")));
  FontMatch matched;
  EXPECT_TRUE(platform::matchFont(kArial, nullptr, &matched));
  EXPECT_EQ(matched, real);
}

// Something other than a file of ours in the cache's place is not read (a FIFO would
// block the start; another user's file could name any font) and the next store replaces it.
TEST_F(FontMatchCacheTest, OnlyAFileOfOursIsRead) {
  std::filesystem::create_directories(dir_.file("cache/horlogix"));
  ASSERT_EQ(mkfifo(cacheFile_.c_str(), 0600), 0);
  FontMatchCache cache = open();
  EXPECT_FALSE(cache.find(kArial).has_value());
  FontMatch matched;
  ASSERT_TRUE(platform::matchFont(kArial, &cache, &matched));
  std::optional<FontMatch> hit = open().find(kArial);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(*hit, matched);

  // Only a privileged test run can give the file away.
  if (chown(cacheFile_.c_str(), 65534, 65534) == 0) {
    EXPECT_FALSE(open().find(kArial).has_value());
  }
}

TEST(FontMatchCacheFile, FollowsTheXdgCacheDirectory) {
  struct Case {
    const char* home;
    const char* cacheHome;
    const char* expected;
  };
  for (const Case& c : {Case{"/home/someone", "/xdg/cache", "/xdg/cache/horlogix/font-matches"},
                        Case{"/home/someone", nullptr, "/home/someone/.cache/horlogix/font-matches"},
                        Case{"/home/someone", "relative/cache", "/home/someone/.cache/horlogix/font-matches"},
                        Case{"/home/someone", "", "/home/someone/.cache/horlogix/font-matches"},
                        Case{nullptr, "/xdg/cache", "/xdg/cache/horlogix/font-matches"},
                        Case{nullptr, nullptr, ""}, Case{"", "relative", ""}}) {
    profile_test::EnvironmentGuard home("HOME", c.home);
    profile_test::EnvironmentGuard cache("XDG_CACHE_HOME", c.cacheHome);
    EXPECT_EQ(FontMatchCache::defaultFile(), c.expected)
        << (c.home ? c.home : "(unset)") << " " << (c.cacheHome ? c.cacheHome : "(unset)");
  }
}

// Each start of the program (and each test) may get a fresh settings directory: with no
// fontconfig folder in it, where it is does not change the configuration, nor the stamp.
TEST(FontConfigStamp, AMissingPlaceIsTheSameWhereverItWouldBe) {
  profile_test::TempDirectory dir;
  std::filesystem::create_directories(dir.file("two/fontconfig"));
  std::vector<std::vector<std::string>> stamps;
  for (const char* config : {"one", "three", "two"}) {
    profile_test::EnvironmentGuard guard("XDG_CONFIG_HOME", dir.file(config).c_str());
    stamps.push_back(platform::fontConfigStamp(platform::fontConfigPlaces()));
  }
  EXPECT_EQ(stamps[0], stamps[1]);
  EXPECT_NE(stamps[0], stamps[2]);  // a user configuration folder appeared
  const std::string present = dir.file("two/fontconfig=");
  EXPECT_TRUE(std::any_of(stamps[2].begin(), stamps[2].end(),
                          [&](const std::string& field) { return field.starts_with(present); }));
}

TEST(FontconfigLibrary, AMissingLibraryIsNotUsableAndMatchesNothing) {
  platform::FontconfigLibrary missing("libhorlogix-no-such-fontconfig.so.1");
  EXPECT_FALSE(missing.usable);
  EXPECT_NE(missing.error.find("libhorlogix-no-such-fontconfig.so.1"), std::string::npos) << missing.error;
  FontMatch matched;
  EXPECT_FALSE(platform::matchWithFontconfig(missing, kArial, &matched));
  EXPECT_TRUE(platform::fontconfigLibrary().usable) << platform::fontconfigLibrary().error;
}

}  // namespace
