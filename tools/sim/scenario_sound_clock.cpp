// The stage a script sets and the clock it moves: the time of day, the date, free memory
// and resources, timers that fail, sound files to play, ticks of the program's timers and
// a churn of other windows; and the checks of what was played and of the clock.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/timers.h"
#include "platform/win16.h"
#include "sim/scenario_session.h"
#include "sim/scenario_words.h"
#include "sim/wave_file_writer.h"

namespace sim {

// One tick: deliver a waiting timer message, or move the clock to the next due time
// and deliver that one. Returns whether the program was given a message.
bool ScenarioSession::tickOnce() {
  while (pendingTicks_ > 0) {
    --pendingTicks_;
    std::int64_t now = desktop_->nowMs();
    if (!platform::updateTimers(now)) {
      std::int64_t due = platform::nextTimerDueMs();
      if (due == platform::kNoDeadline) {
        desktop_->advanceClockMs(1000);
        continue;
      }
      desktop_->setClockMs(due);
      platform::updateTimers(due);
    }
    desktop_->releaseTimer();
    return true;
  }
  return false;
}

// One window of a `churn`: the one that had its tick goes, the next appears, becomes
// active and gets one tick. Returns whether the program was given a message.
bool ScenarioSession::churnOnce() {
  if (churnWindow_ != 0) {
    desktop_->destroyForeign(churnWindow_);
    churnWindow_ = 0;
  }
  while (churnLeft_ > 0) {
    --churnLeft_;
    churnWindow_ = desktop_->addForeignWindow("Churn " + std::to_string(churnLeft_));
    desktop_->activate(churnWindow_);
    pendingTicks_ = 1;
    if (tickOnce()) return true;
    desktop_->destroyForeign(churnWindow_);
    churnWindow_ = 0;
  }
  return false;
}

bool ScenarioSession::stageVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  long n = 0;
  int h = 0, m = 0, s = 0;
  if (verb == "tick") {
    if (w.size() > 2 || (w.size() == 2 && (!parseInt(w[1], &n) || n < 1))) {
      scriptError("tick [N]", quote(w[1]));
      return false;
    }
    pendingTicks_ = w.size() == 2 ? static_cast<int>(n) : 1;
    if (!running_) {
      while (tickOnce()) {
      }
      return false;
    }
    return tickOnce();
  }
  if (verb == "churn") {
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 1) {
      scriptError("churn N", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    churnLeft_ = n;
    return churnOnce();
  }
  if (verb == "clock") {
    if (w.size() != 2 || !parseTime(w[1], &h, &m, &s)) {
      scriptError("clock HH:MM:SS", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setTimeOfDay(h, m, s);
    }
  } else if (verb == "date") {
    int y = 0, mo = 0, d = 0;
    char tail = 0;
    if (w.size() != 2 || std::sscanf(w[1].c_str(), "%d-%d-%d%c", &y, &mo, &d, &tail) != 3 ||
        mo < 1 || mo > 12 || d < 1 || d > 31) {
      scriptError("date YYYY-MM-DD", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setDate(y, mo, d);
    }
  } else if (verb == "memory") {
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 0) {
      scriptError("memory KB", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setFreeMemoryKB(static_cast<std::uint64_t>(n));
    }
  } else if (verb == "resources") {
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 0 || n > 100) {
      scriptError("resources PCT", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      desktop_->setFreeResources(static_cast<int>(n));
    }
  } else if (verb == "no-timers") {
    noTimers_ = true;
    platform::setTimersFail(true);
  } else if (verb == "wavefile") {
    char* end = nullptr;
    double seconds = w.size() == 3 ? std::strtod(w[2].c_str(), &end) : -1;
    if (w.size() != 3 || end == nullptr || *end != '\0' || !writeWaveFile(w[1], seconds)) {
      scriptError("wavefile PATH SECONDS", w.size() > 1 ? quote(w[1]) : "nothing");
    }
  } else {
    *handled = false;
  }
  return false;
}

void ScenarioSession::stageCheck(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& what = w[1];
  std::size_t args = w.size() - 2;
  auto usage = [&](const std::string& form) {
    scriptError("expect " + form, std::to_string(args) + " words");
  };

  if (what == "audio") {
    std::vector<std::string> got = desktop_->takeAudio();
    std::vector<std::string> want(w.begin() + 2, w.end());
    return got == want ? pass() : fail("audio " + joinQuoted(want), joinQuoted(got));
  }
  if (what == "clock") {
    int h = 0, m = 0, s = 0;
    if (args != 1 || !parseTime(w[2], &h, &m, &s)) return usage("clock HH:MM:SS");
    TIMEOFDAY now;
    GetTimeOfDay(&now);
    char got[16];
    std::snprintf(got, sizeof got, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return (now.hour == h && now.minute == m && now.second == s) ? pass() : fail("clock " + w[2], got);
  }
  *handled = false;
}

}  // namespace sim
