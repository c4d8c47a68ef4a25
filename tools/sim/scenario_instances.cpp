// The verbs and checks of a script that runs more than one instance of the program: each
// other instance is a process of its own (other_instance.h) on the same session and
// settings directory, and the script's own program is the one that started first.
#include <poll.h>

#include <cstdlib>

#include "platform/core/window_manager.h"
#include "platform/session/session.h"
#include "platform/win16.h"
#include "sim/scenario_session.h"

namespace sim {
namespace {

// takeReloads() counts a posted message only when it has this number and is addressed to the icon
// window.
constexpr UINT kReload = 7000;
// Spent in poll steps of 100 ms by wait-reload, whose failure text spells out the same limit as
// "10 s" and has to change with it.
constexpr int kReloadWaitMs = 10'000;
constexpr int kMostInstances = 64;

// Accepts a decimal number only if it fills the whole text: "12" passes, "12x" leaves end at the x
// and fails. The empty text is refused first because strtol would read it as 0 with nothing left
// over. A number too large for long is clamped by strtol and then falls outside the ranges used
// here. On failure *value keeps what it had.
bool parseNumber(const std::string& text, long low, long high, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

std::string quote(const std::string& text) { return scriptText({text}); }

}  // namespace

// The pointer stays good while further instances are added, since others_ holds each object
// through a unique_ptr and growing the vector moves only those.
OtherInstance* ScenarioSession::otherInstance(const std::string& name) {
  for (auto& other : others_) {
    if (other->name() == name) return other.get();
  }
  return nullptr;
}

OtherInstance* ScenarioSession::launchOther(const std::string& name) {
  OtherInstance::Launch launch{options_.program, options_.settingsDirectory,
                               options_.runtimeDirectory, options_.desktopName,
                               scriptName_ + " [" + name + "]"};
  // The entry is added before its process is known to run and taken out again if it does not, so
  // others_ holds only instances that started and a failed name is free for another attempt.
  others_.push_back(std::make_unique<OtherInstance>(name, launch));
  if (!others_.back()->started()) {
    scriptError("another instance started as " + name, "no process");
    others_.pop_back();
    return nullptr;
  }
  return others_.back().get();
}

// The counts in a reply are those since the instance's previous answer (see replyToScript), so
// they can be added here without counting a check twice. Its failure lines are copied as they
// stand because reply.failed already counts them; a missing answer adds one failure of this
// script's own.
void ScenarioSession::mergeReply(const OtherInstance& other, const InstanceReply& reply) {
  for (const std::string& failure : reply.failures) out_ << failure << "\n";
  result_.passed += reply.passed;
  result_.failed += reply.failed;
  if (!reply.ok) fail("an answer from instance " + other.name(), "none (it ended or hangs)");
}

// Takes what other instances have posted into the queue, where the program's loop
// dispatches it; counts the reload messages for the icon among it.
int ScenarioSession::takeReloads() {
  auto& queue = platform::windowManager().queue;
  // Only messages behind this mark are counted, so a reload left in the queue by an earlier call
  // is not counted again.
  std::size_t before = queue.size();
  platform::session::receivePosted(queue);
  int reloads = 0;
  for (std::size_t i = before; i < queue.size(); ++i) {
    if (queue[i].message == kReload && queue[i].hwnd == iconWindow()) ++reloads;
  }
  return reloads;
}

// The result tells whether the script's own program got input. Just a successful wait-reload
// returns true; lines for other instances are run and answered before this returns, and leave this
// program idle.
bool ScenarioSession::instanceVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  long n = 0;
  if (verb == "start-second" || verb == "start-seconds") {
    std::vector<std::string> names;
    // Without a name the instance is called "second"; start-seconds 3 makes second1, second2 and
    // second3.
    if (verb == "start-second" && w.size() <= 2) {
      names.push_back(w.size() == 2 ? w[1] : "second");
    } else if (verb == "start-seconds" && w.size() == 2 &&
               parseNumber(w[1], 1, kMostInstances, &n)) {
      for (long i = 1; i <= n; ++i) names.push_back("second" + std::to_string(i));
    } else {
      scriptError(verb == "start-second" ? "start-second [NAME]" : "start-seconds N (1 to 64)",
                  std::to_string(w.size() - 1) + " words");
      return false;
    }
    if (options_.desktopName.empty()) {
      scriptError("a simulated desktop with a session for " + verb, "none");
      return false;
    }
    std::vector<OtherInstance*> launched;
    for (const std::string& name : names) {
      // Names have to be unique because a later "NAME:" line finds its instance by name alone. An
      // instance that has ended or was killed still holds its name.
      if (otherInstance(name) != nullptr || name == "icon" || name.empty()) {
        scriptError("a new instance name", quote(name));
        return false;
      }
      if (OtherInstance* other = launchOther(name)) launched.push_back(other);
    }
    // All start together; the script goes on when every one is idle or has ended.
    for (OtherInstance* other : launched) other->send(currentLine_, {"start"});
    // Waiting only after every start has been sent is what lets the instances overlap; waiting
    // inside the loop above would start them one by one.
    for (OtherInstance* other : launched) mergeReply(*other, other->awaitReply());
    // A later start-seconds replaces this group, while start-second leaves it alone. The plain
    // pointers stay valid because instances that started are not removed from others_.
    if (verb == "start-seconds") together_ = launched;
    return false;
  }
  if (verb == "seconds:" || verb == "running-seconds:") {
    if (together_.empty() || w.size() < 2) {
      scriptError(verb + " LINE after start-seconds", together_.empty() ? "no instances" : "no line");
      return false;
    }
    // The words after the prefix are sent on with $SESSION already replaced by runLine(), and with
    // this script's line number.
    std::vector<std::string> line(w.begin() + 1, w.end());
    std::vector<OtherInstance*> reached;
    for (OtherInstance* other : together_) {
      // Instances whose program has ended are passed over without a failure, even if that leaves
      // none to take the line; "seconds:" sends to all of the group.
      if (verb == "running-seconds:" && !other->programRunning()) continue;
      if (other->send(currentLine_, line)) {
        reached.push_back(other);
      } else {
        fail("instance " + other->name() + " to take a line", "it has ended");
      }
    }
    for (OtherInstance* other : reached) mergeReply(*other, other->awaitReply());
    return false;
  }
  // This test has to follow the two group verbs, which end in a colon too. It claims every other
  // word with a colon at its end, so an unknown name is reported here and not as an unknown verb.
  if (verb.size() > 1 && verb.back() == ':') {
    OtherInstance* other = otherInstance(verb.substr(0, verb.size() - 1));
    if (other == nullptr || w.size() < 2) {
      scriptError("NAME: LINE for an instance started by start-second", quote(verb));
      return false;
    }
    std::vector<std::string> line(w.begin() + 1, w.end());
    if (!other->send(currentLine_, line)) {
      fail("instance " + other->name() + " to take a line", "it has ended");
      return false;
    }
    mergeReply(*other, other->awaitReply());
    return false;
  }
  if (verb == "wait-reload") {
    int channel = platform::session::channelDescriptor();
    if (w.size() != 1 || !running_ || channel < 0) {
      scriptError("wait-reload alone, with the program running in a session",
                  running_ ? "no session" : "no running program");
      return false;
    }
    int reloads = 0;
    // At most 100 rounds are made, and each counts as 100 ms even when poll returns early. Other
    // messages that arrive are queued for the program as well, but only a reload for the icon ends
    // the wait.
    for (int waited = 0; reloads == 0 && waited < kReloadWaitMs; waited += 100) {
      pollfd fd{channel, POLLIN, 0};
      if (poll(&fd, 1, 100) > 0) reloads += takeReloads();
    }
    if (reloads == 0) {
      fail("the reload message from another instance within 10 s", "none");
      return false;
    }
    return true;  // the program's loop dispatches it now
  }
  if (verb == "kill-instance") {
    OtherInstance* other = w.size() == 2 ? otherInstance(w[1]) : nullptr;
    if (other == nullptr) {
      scriptError("kill-instance NAME of an instance started by start-second",
                  w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    // The instance stays in others_ after this, so run() still calls finish() on it at the end.
    other->killHard();
    return false;
  }
  if (verb == "class-word") {
    long offset = 0;
    if (w.size() != 3 || !parseNumber(w[1], 0, 38, &offset) || !parseNumber(w[2], 0, 0xFFFF, &n) ||
        iconWindow() == 0) {
      scriptError("class-word OFFSET VALUE with the program running", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    SetClassWord(iconWindow(), static_cast<int>(offset), static_cast<WORD>(n));
    return false;
  }
  *handled = false;
  return false;
}

// Returns whether the check belongs to this group, not whether it passed: a wrong form returns
// true as well, after its error is counted. check() has made sure that w[1] exists.
bool ScenarioSession::instanceCheck(const std::vector<std::string>& w) {
  const std::string& what = w[1];
  long offset = 0;
  long value = 0;
  if (what == "class-word") {
    if (w.size() != 4 || !parseNumber(w[2], 0, 38, &offset) || !parseNumber(w[3], 0, 0xFFFF, &value)) {
      scriptError("expect class-word OFFSET VALUE", std::to_string(w.size() - 2) + " words");
      return true;
    }
    if (iconWindow() == 0) {
      fail("class word " + w[2] + " = " + w[3], "no icon window");
      return true;
    }
    WORD got = GetClassWord(iconWindow(), static_cast<int>(offset));
    got == value ? pass() : fail("class word " + w[2] + " = " + w[3], std::to_string(got));
    return true;
  }
  if (what == "seconds-running") {
    if (w.size() != 3 || !parseNumber(w[2], 0, kMostInstances, &value)) {
      scriptError("expect seconds-running N", std::to_string(w.size() - 2) + " words");
      return true;
    }
    long running = 0;
    // With no start-seconds before it the group is empty, so the count is 0 and only
    // "seconds-running 0" passes.
    for (OtherInstance* other : together_) running += other->programRunning() ? 1 : 0;
    running == value ? pass() : fail(w[2] + " of the instances of start-seconds running", std::to_string(running));
    return true;
  }
  if (what == "no-reload") {
    if (w.size() != 2) {
      scriptError("expect no-reload", std::to_string(w.size() - 2) + " words");
      return true;
    }
    // This does not wait, so it sees just what has arrived by now. Whatever it takes stays in the
    // queue and still reaches the program.
    int reloads = takeReloads();
    reloads == 0 ? pass() : fail("no reload message from another instance", std::to_string(reloads));
    return true;
  }
  return false;
}

}  // namespace sim
