/*
 * Runs a child process with its standard input and output on two pipes and talks to it in lines.
 * Each send is to be followed by one awaitReply, or a later call would read the earlier answer;
 * text that arrives early waits in pending_. finish ends the child by closing its input, killHard
 * by a signal, and both reap it. A pid_ or descriptor of -1 means there is nothing to talk to, and
 * the methods return early on it.
 */
#include "sim/other_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

namespace sim {
namespace {

constexpr int kReplyTimeoutMs = 30'000;
constexpr int kEndTimeoutMs = 10'000;

}  // namespace

std::string scriptText(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += ' ';
    out += '"';
    for (char c : word) {
      // The word a"b becomes "a\"b". A raw newline would end the protocol line too early, so it is
      // written as a backslash and an n.
      if (c == '"' || c == '\\') out += '\\';
      if (c == '\n') {
        out += "\\n";
        continue;
      }
      out += c;
    }
    out += '"';
  }
  return out;
}

OtherInstance::OtherInstance(std::string name, const Launch& launch) : name_(std::move(name)) {
  int down[2];
  int up[2];
  // Close-on-exec keeps these ends out of later children too: a stray copy of the write end would
  // keep this child's input from ending when finish closes it.
  if (pipe2(down, O_CLOEXEC) != 0) return;
  if (pipe2(up, O_CLOEXEC) != 0) {
    close(down[0]);
    close(down[1]);
    return;
  }
  std::vector<std::string> args = {launch.program,          "--instance",
                                   "--settings",            launch.settingsDirectory,
                                   "--runtime",             launch.runtimeDirectory,
                                   "--desktop",             launch.desktopName,
                                   "--label",               launch.label};
  // Built before the fork, so the child only has to call dup2 and execv. The pointers lead into
  // args, which must stay unchanged until then.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The copies made by dup2 do not carry the close-on-exec flag, so they survive execv.
    dup2(down[0], STDIN_FILENO);
    dup2(up[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    // Leaves without flushing the buffers copied from the parent; finish then reports exit status
    // 127.
    _exit(127);
  }
  // While the parent held up[1], a read would never see end of file after the child's death.
  close(down[0]);
  close(up[1]);
  if (pid_ < 0) {
    close(down[1]);
    close(up[0]);
    return;
  }
  toChild_ = down[1];
  fromChild_ = up[0];
}

OtherInstance::~OtherInstance() { finish(); }

bool OtherInstance::send(int lineNumber, const std::vector<std::string>& words) {
  if (toChild_ < 0) return false;
  std::string line = std::to_string(lineNumber) + " " + scriptText(words) + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    // A pipe may take only part of the line. With SIGPIPE ignored by main, a dead child gives an
    // error here.
    ssize_t n = write(toChild_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

InstanceReply OtherInstance::awaitReply() {
  InstanceReply reply;
  if (fromChild_ < 0) return reply;
  // One deadline covers the whole answer, however many reads it takes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
  for (;;) {
    std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      // "! " lines pile up as failures until ". 3 1 1" closes the answer with 3 passed, 1 failed
      // and the program running. Lines of other shapes are skipped.
      if (line.compare(0, 2, "! ") == 0) {
        reply.failures.push_back(line.substr(2));
      } else if (int running = 0; line.compare(0, 2, ". ") == 0 &&
                 std::sscanf(line.c_str() + 2, "%d %d %d", &reply.passed, &reply.failed,
                             &running) == 3) {
        reply.ok = true;
        reply.running = running_ = running != 0;
        return reply;
      }
      continue;
    }
    // A child that hangs must not hang the script: its output is awaited with a bound.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    pollfd fd{fromChild_, POLLIN, 0};
    if (left <= 0) return reply;
    int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return reply;
    char buffer[4096];
    ssize_t got = read(fromChild_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return reply;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

void OtherInstance::killHard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  running_ = false;
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
  toChild_ = fromChild_ = -1;
  pid_ = -1;
}

std::string OtherInstance::finish() {
  // Makes a second call harmless, such as the destructor's after an explicit finish or killHard.
  if (pid_ <= 0) return {};
  if (toChild_ >= 0) close(toChild_);
  toChild_ = -1;
  int status = 0;
  pid_t done = 0;
  // Looks every 10 ms, up to 1000 times, without blocking; a result of 0 means the child is still
  // alive.
  for (int waited = 0; waited < kEndTimeoutMs; waited += 10) {
    done = waitpid(pid_, &status, WNOHANG);
    if (done != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string what;
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    what = "still running after its input ended (killed)";
  } else if (done > 0 && WIFSIGNALED(status)) {
    what = std::string("killed by signal ") + strsignal(WTERMSIG(status));
  } else if (done > 0 && WEXITSTATUS(status) != 0) {
    what = "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (fromChild_ >= 0) close(fromChild_);
  fromChild_ = -1;
  pid_ = -1;
  return what;
}

}  // namespace sim
