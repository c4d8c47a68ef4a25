// Which mappings go back after start-up, and that giving them back loses nothing.
#include "platform/kernel/startup_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// One mapping of smaps text with the fields that decide.
std::string mapping(const char* header, int rssKB, int anonymousKB, int privateDirtyKB,
                    const char* flags = "rd ex mr mw me") {
  std::ostringstream out;
  out << header << "\n"
      << "Size:                100 kB\nRss:                 " << rssKB << " kB\n"
      << "Private_Dirty:       " << privateDirtyKB << " kB\n"
      << "Anonymous:           " << anonymousKB << " kB\n"
      << "Locked:                0 kB\nVmFlags: " << flags << "\n";
  return out.str();
}

TEST(StartupPages, OnlyMappingsHoldingNothingOfOurOwnGoBack) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t dropped;
  };
  const Case cases[] = {
      {"the program's code",
       mapping("55d0c0000000-55d0c0064000 r-xp 00010000 08:01 1234   /usr/bin/horlogix", 364, 0, 0), 1},
      {"a font file",
       mapping("7f0000000000-7f0000010000 r--p 00000000 08:01 99   /usr/share/fonts/a b.ttf", 33, 0, 0), 1},
      {"read-only data relocation wrote",
       mapping("7f0000000000-7f0000010000 r--p 00010000 08:01 77   /usr/lib/libstdc++.so.6", 79, 79, 79), 0},
      {"written data", mapping("7f0000000000-7f0000001000 rw-p 00020000 08:01 77   /usr/lib/libc.so.6", 4, 4, 4), 0},
      {"the heap", mapping("55d0c1000000-55d0c1040000 rw-p 00000000 00:00 0   [heap]", 176, 176, 176), 0},
      {"the vdso", mapping("7ffd00000000-7ffd00002000 r-xp 00000000 00:00 0   [vdso]", 8, 0, 0), 0},
      {"anonymous memory", mapping("7f0000000000-7f0000010000 r--p 00000000 00:00 0 ", 8, 0, 0), 0},
      {"a shared mapping", mapping("7f0000000000-7f0000010000 r--s 00000000 08:01 5   /dev/shm/x", 8, 0, 0), 0},
      {"a locked mapping", mapping("7f0000000000-7f0000010000 r-xp 00000000 08:01 5   /usr/lib/a.so", 8, 0, 0, "rd ex lo"), 0},
      {"nothing resident", mapping("7f0000000000-7f0000010000 r-xp 00000000 08:01 5   /usr/lib/a.so", 0, 0, 0), 0},
      {"a mapping cut short before its flags",
       "7f0000000000-7f0000010000 r-xp 00000000 08:01 5   /usr/lib/a.so\nRss: 8 kB\nAnonymous: 0 kB\n", 0},
      {"no text", "", 0},
  };
  std::string all;
  std::size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(dropStartupPages(c.text.c_str(), false).mappings, c.dropped) << c.what;
    all += c.text;
    expected += c.dropped;
  }
  DroppedPages together = dropStartupPages(all.c_str(), false);
  EXPECT_EQ(together.mappings, expected) << "one after the other";
  EXPECT_EQ(together.bytes, (364u + 33u) * 1024u);
}

// Mappings beyond the room gathered at once go back in turns: none is missed.
TEST(StartupPages, ManyMappingsAllGoBack) {
  std::string text;
  const int count = 700;
  for (int i = 0; i < count; ++i) {
    char header[96];
    std::snprintf(header, sizeof header, "7f%010x-7f%010x r-xp 00000000 08:01 5   /usr/lib/l%d.so",
                  i * 0x10000, i * 0x10000 + 0x4000, i);
    text += mapping(header, 4, 0, 0);
  }
  DroppedPages dropped = dropStartupPages(text.c_str(), false);
  EXPECT_EQ(dropped.mappings, static_cast<std::size_t>(count));
  EXPECT_EQ(dropped.bytes, count * 4u * 1024u);
}

// The stack goes back only below a margin under the frame in use, whole pages only.
TEST(StartupPages, TheStackGoesBackWellBelowTheFrameInUse) {
  const std::string stack =
      mapping("7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0   [stack]", 84, 84, 84);
  struct Case {
    const char* what;
    std::uintptr_t inUse;
    std::size_t stackBytes;
  };
  const Case cases[] = {
      {"deep in start-up's frames", 0x7ffd0001f123, 0x1b000},  // (inUse - 16 KB) rounded down
      {"within the margin of the stack's end", 0x7ffd00003000, 0},
      {"outside the stack (another thread's)", 0x7f0000001000, 0},
      {"not asked", 0, 0},
  };
  for (const Case& c : cases) {
    DroppedPages dropped = dropStartupPages(stack.c_str(), false, c.inUse);
    EXPECT_EQ(dropped.stackBytes, c.stackBytes) << c.what;
    EXPECT_EQ(dropped.mappings, 0u) << c.what;
  }
}

// The resident kilobytes of the mapping that starts at `start`, from smaps.
long residentKB(const void* start) {
  std::ifstream smaps("/proc/self/smaps");
  char header[32];
  std::snprintf(header, sizeof header, "%lx-", reinterpret_cast<unsigned long>(start));
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    if (line.find('-') != std::string::npos && line.find(':') != std::string::npos &&
        std::isxdigit(static_cast<unsigned char>(line[0])) && line.find("kB") == std::string::npos)
      inside = line.rfind(header, 0) == 0;
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

// The live process: a read-only file mapping that was read goes back and reads the same
// again; a private mapping we wrote keeps what we wrote; and the test itself (its code,
// its libraries) runs on.
TEST(StartupPages, GivingBackLosesNothing) {
  // The test's own executable: a file on disk, as the program's libraries are (a file
  // just made under /tmp may sit on tmpfs, whose pages always count as dirty and stay).
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::size_t size = 64 * 1024;
  std::string bytes(size, '\0');
  ASSERT_EQ(pread(fd, bytes.data(), size, 0), static_cast<ssize_t>(size)) << "the test binary is too small";
  // Written back: pages of a file just linked and not yet on disk count as dirty.
  ASSERT_EQ(fsync(fd), 0);
  auto* readOnly = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  auto* written = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
  close(fd);
  ASSERT_NE(readOnly, MAP_FAILED);
  ASSERT_NE(written, MAP_FAILED);
  long sum = 0;
  for (std::size_t i = 0; i < size; i += 4096) sum += static_cast<unsigned char>(readOnly[i]);
  EXPECT_GT(sum, 0);
  std::memset(written, 'Z', size);
  ASSERT_GT(residentKB(readOnly), 0);

  DroppedPages dropped = dropStartupPages();
  EXPECT_GE(dropped.mappings, 1u);
  EXPECT_GT(dropped.stackBytes, 0u) << "a test runner's stack has a dead part";
  EXPECT_EQ(residentKB(readOnly), 0) << "the read-only mapping was not given back";
  EXPECT_EQ(std::memcmp(readOnly, bytes.data(), size), 0) << "it reads differently now";
  EXPECT_EQ(std::string(written, size), std::string(size, 'Z')) << "what we wrote is lost";
  munmap(const_cast<char*>(readOnly), size);
  munmap(written, size);
}

int settleStepRuns = 0;
void countSettleStep() { ++settleStepRuns; }

// What is to be done before the pages go runs then, once however often it was added.
TEST(StartupPages, SettleStepsRunFirstAndOnce) {
  addSettleStep(&countSettleStep);
  addSettleStep(&countSettleStep);
  EXPECT_EQ(settleStepRuns, 0) << "nothing runs before the pages go";
  dropStartupPages();
  EXPECT_EQ(settleStepRuns, 1);
}

}  // namespace
}  // namespace platform
