// The session's state inside this process and the layout of the shared record. Internal
// to session/.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform::session {

constexpr int kSlots = 64;
constexpr int kSharedWords = 20;
constexpr int kHandlesPerSlot = 1024;

// The record every instance of a session maps. Fixed layout, no pointers: it is read by
// other processes of the same program.
struct SharedRecord {
  char magic[8];  // "HLGXSES1"
  std::uint32_t size;
  std::int32_t firstPid;
  std::uint32_t nextSlot;           // later instances take slots 1..kSlots-1 in turn
  std::int32_t slotPids[kSlots];    // who holds each range of window handles
  // The class the first instance registered.
  std::uint32_t classPublished;
  char className[64];
  std::uint32_t classStyle;
  std::int32_t classExtraBytes;
  std::int32_t windowExtraBytes;
  std::uint16_t classInstance;
  std::uint16_t pad;
  std::int64_t procedureOffset;     // from procedureAnchor() in this program
  char iconName[64];                // the icon's resource name, empty for none
  std::int32_t brushStock;          // the background's stock object, -1 for none
  std::uint64_t programDevice;      // which program file published the procedure
  std::uint64_t programInode;
  std::int64_t programSize;
  std::int64_t programModified;
  std::uint8_t extra[40];           // the class extra bytes
  std::int32_t wordWriters[20];     // who last wrote each 16-bit word of them
  std::uint64_t writerStarts[20];   // and when that process started (a reused pid differs)
  // How many dialogs and boxes each slot's instance shows, and whether a request to bring
  // them to the front waits for it (sent and not yet taken).
  std::uint32_t dialogsShown[kSlots];
  std::uint32_t frontPending[kSlots];
};

struct State {
  bool active = false;
  bool first = false;
  std::string directory;
  std::string token;
  int recordFd = -1;
  SharedRecord* record = nullptr;
  int slot = 0;
  int claimFd = -1;  // the file claim of a desktop without claims of its own
  int channelFd = -1;
  std::string channelPath;
  int lockDepth = 0;
  int traceFd = -1;
  bool dialogShown = false;  // this instance has shown a dialog or box at some time
  int dialogsOpen = 0;
};

State& state();
std::string recordPathOf(const std::string& directory, const std::string& token);
// A stable point in this program's code that procedure offsets are counted from.
std::uintptr_t procedureAnchor();
void lockRecord();
void unlockRecord();
// When process `pid` started, in clock ticks since boot (/proc); 0 when it is gone or
// cannot be read.
std::uint64_t processStartTicks(long pid);
// Under the lock: the class words this later instance wrote last and left other than 0
// go back to 0, as they would once it has died.
void releaseWordsOfThisInstance();

// instance_channel.cpp
bool openChannel(std::string* problem);
void closeChannel();
// To every other live instance of the session: bring your dialogs to the front.
void sendFrontRequests();

}  // namespace platform::session
