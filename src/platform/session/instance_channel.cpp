// Messages between instances: one datagram socket per instance in the runtime directory.
// A datagram arrives whole or not at all, so a peer that sends half a message or nothing
// can never hold up a receiver. The kernel attaches the sender's credentials
// (SO_PASSCRED): the receiver takes only messages from its own user, only in the exact
// form below, only private messages (WM_USER and above: the program's own, never a
// system message such as WM_CLOSE that could end or drive the receiver), and only for a
// window it has. Everything else is dropped without a word.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/window_access.h"
#include "platform/kernel/profile_batch.h"
#include "platform/session/session.h"
#include "platform/session/session_state.h"

namespace platform::session {
namespace {

constexpr char kWireMagic[4] = {'H', 'L', 'G', 'X'};
constexpr UINT kLastPrivateMessage = 0x7FFF;
constexpr int kSendRetryMs = 100;

bool fillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool acceptable(const WireMessage& wire, uid_t sender) {
  return sender == getuid() && std::memcmp(wire.magic, kWireMagic, sizeof kWireMagic) == 0 &&
         wire.version == kWireVersion && wire.reserved == 0 && wire.message >= WM_USER &&
         wire.message <= kLastPrivateMessage && isOwnWindow(wire.window);
}

}  // namespace

bool openChannel(std::string* problem) {
  State& s = state();
  s.channelPath = channelPathOf(s.directory, s.token, getpid());
  sockaddr_un address;
  if (!fillAddress(s.channelPath, &address)) {
    *problem = "the runtime directory's path is too long for a socket (" + s.channelPath +
               "); other instances cannot post to this one";
    return false;
  }
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int on = 1;
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
    *problem = std::string("cannot make the instance's socket: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  unlink(s.channelPath.c_str());  // left by a dead process of this same id
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    *problem = "cannot bind " + s.channelPath + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  s.channelFd = fd;
  backend().watchDescriptor(fd);
  return true;
}

void closeChannel() {
  State& s = state();
  if (s.channelFd < 0) return;
  backend().watchDescriptor(-1);
  close(s.channelFd);
  unlink(s.channelPath.c_str());
  s.channelFd = -1;
}

int channelDescriptor() { return state().channelFd; }

bool postToOtherInstance(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = state();
  if (!s.active || s.channelFd < 0) return false;
  // The other instance may read the settings at once (a reload): they are on disk first.
  flushProfileWrites();
  int slot = window / kHandlesPerSlot;
  lockRecord();
  long pid = s.record->slotPids[slot];
  unlockRecord();
  if (pid == 0) return false;
  sockaddr_un address;
  if (!fillAddress(channelPathOf(s.directory, s.token, pid), &address)) return false;
  WireMessage wire{};
  std::memcpy(wire.magic, kWireMagic, sizeof kWireMagic);
  wire.version = kWireVersion;
  wire.window = window;
  wire.message = message;
  wire.wParam = wParam;
  wire.lParam = lParam;
  for (int waited = 0;; waited += 10) {
    ssize_t sent = sendto(s.channelFd, &wire, sizeof wire, MSG_NOSIGNAL,
                          reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (sent == static_cast<ssize_t>(sizeof wire)) return true;
    if (sent < 0 && errno == EINTR) continue;
    // A full queue on the other side gets a moment; an ended instance loses the message.
    if (sent < 0 && errno == EAGAIN && waited < kSendRetryMs) {
      poll(nullptr, 0, 10);
      continue;
    }
    return false;
  }
}

void sendFrontRequests() {
  State& s = state();
  if (!s.active || s.channelFd < 0 || s.record == nullptr) return;
  // Only instances that show a dialog are asked, and only when no request waits for them
  // already: a burst of starts must not fill their queues and crowd out the messages
  // that matter.
  std::vector<std::pair<int, long>> asked;
  lockRecord();
  for (int slot = 0; slot < kSlots; ++slot) {
    long pid = s.record->slotPids[slot];
    if (pid == 0 || pid == static_cast<long>(getpid()) || s.record->dialogsShown[slot] == 0 ||
        s.record->frontPending[slot] != 0) {
      continue;
    }
    s.record->frontPending[slot] = 1;
    asked.emplace_back(slot, pid);
  }
  unlockRecord();
  WireMessage wire{};
  std::memcpy(wire.magic, kWireMagic, sizeof kWireMagic);
  wire.version = kWireVersion;
  wire.message = kFrontRequestMessage;
  for (const auto& [slot, pid] : asked) {
    sockaddr_un address;
    bool sent = fillAddress(channelPathOf(s.directory, s.token, pid), &address) &&
                sendto(s.channelFd, &wire, sizeof wire, MSG_NOSIGNAL | MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&address), sizeof address) ==
                    static_cast<ssize_t>(sizeof wire);
    if (sent) continue;
    lockRecord();
    s.record->frontPending[slot] = 0;  // not on its way: the next start asks again
    unlockRecord();
  }
}

int receivePosted(std::deque<MSG>& queue) {
  State& s = state();
  if (s.channelFd < 0 || !backend().watchedMayHaveInput()) return 0;
  int taken = 0;
  for (;;) {
    WireMessage wire{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec io{&wire, sizeof wire};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got = recvmsg(s.channelFd, &header, MSG_TRUNC | MSG_CMSG_CLOEXEC);
    if (got < 0) {
      if (errno == EINTR) continue;
      backend().watchedDrained();
      return taken;  // EAGAIN: nothing more waits
    }
    // Descriptors passed along with a message are closed at once, never used.
    const ucred* credentials = nullptr;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
          c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
        credentials = reinterpret_cast<const ucred*>(CMSG_DATA(c));
      } else if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
        const int* fds = reinterpret_cast<const int*>(CMSG_DATA(c));
        std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) close(fds[i]);
      }
    }
    if (got != static_cast<ssize_t>(sizeof wire) || (header.msg_flags & MSG_CTRUNC) ||
        credentials == nullptr) {
      continue;
    }
    if (credentials->uid == getuid() && std::memcmp(wire.magic, kWireMagic, sizeof kWireMagic) == 0 &&
        wire.version == kWireVersion && wire.window == 0 && wire.message == kFrontRequestMessage &&
        wire.wParam == 0 && wire.lParam == 0 && wire.reserved == 0) {
      if (s.record != nullptr) {
        lockRecord();
        s.record->frontPending[s.slot] = 0;
        unlockRecord();
      }
      backend().bringDialogsToFront();
      continue;
    }
    if (!acceptable(wire, credentials->uid)) continue;
    MSG msg;
    msg.hwnd = wire.window;
    msg.message = wire.message;
    msg.wParam = wire.wParam;
    msg.lParam = wire.lParam;
    msg.time = static_cast<DWORD>(backend().nowMs());
    queue.push_back(msg);
    ++taken;
  }
}

}  // namespace platform::session
