// The decoration of the active window's title: the chosen items in front of the
// window's own title, which it gets back as soon as another window becomes active.
//
// Titles are read with kTitleLimit, so a title the platform has to cut loses only whole
// UTF-8 characters. The read-back of a decorated title is compared with composedTitle
// cut the same way; a long title is therefore never mistaken for a new title of the
// window's own (which would put the items in front of the items again).
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "state/settings.h"
#include "tick/tick.h"
#include "tick/utf8_cut.h"
#include "tick/value_model.h"

namespace {

// What composedTitle was last composed from. The title is refreshed every second that
// the readings change, but most seconds change none of the items it shows.
struct TitleParts {
  WORD showTime = 0;
  WORD showResources = 0;
  WORD showMemory = 0;
  char clockText[sizeof state.clockText] = {};
  std::int16_t resources = 0;
  std::int32_t memory = 0;
  char savedTitle[kTitleLimit] = {};
};
TitleParts composedFrom;
bool composedFromValid = false;

// Whether composedTitle was composed from the items and title in force now.
bool SamePartsAsNow() {
  const TitleParts& last = composedFrom;
  return composedFromValid && settings.showCurrentTime == last.showTime &&
         settings.showFreeResources == last.showResources &&
         settings.showFreeMemory == last.showMemory &&
         (last.showTime == 0 || lstrcmp(state.clockText, last.clockText) == 0) &&
         (last.showResources == 0 || state.resNowPct == last.resources) &&
         (last.showMemory == 0 || state.memNowKB == last.memory) &&
         lstrcmp(state.savedTitle, last.savedTitle) == 0;
}

void RememberParts() {
  TitleParts& parts = composedFrom;
  parts.showTime = settings.showCurrentTime;
  parts.showResources = settings.showFreeResources;
  parts.showMemory = settings.showFreeMemory;
  lstrcpyn(parts.clockText, state.clockText, sizeof parts.clockText);
  parts.resources = state.resNowPct;
  parts.memory = state.memNowKB;
  lstrcpyn(parts.savedTitle, state.savedTitle, kTitleLimit);
  composedFromValid = true;
}

// Writes composedTitle from the chosen items and savedTitle, unless it already holds
// what they make. True when it was written anew.
bool ComposeTitle() {
  if (SamePartsAsNow() && state.composedTitle[0] != '\0') return false;
  char number[16];
  state.composedTitle[0] = '\0';
  if (settings.showCurrentTime == 1) {
    lstrcat(state.composedTitle, state.clockText);
    lstrcat(state.composedTitle, " - ");
  }
  if (settings.showFreeResources == 1) {
    lstrcat(state.composedTitle, IntToStr(state.resNowPct, number));
    lstrcat(state.composedTitle, "% - ");
  }
  if (settings.showFreeMemory == 1) {
    // Large figures carry their own unit letter ("8192M"); plain ones are kilobytes.
    const bool hasUnit = FormatShortMemory(state.memNowKB, number);
    lstrcat(state.composedTitle, number);
    lstrcat(state.composedTitle, hasUnit ? " - " : "k - ");
  }
  lstrcat(state.composedTitle, state.savedTitle);
  RememberParts();
  return true;
}

// A title read back whole (no cut can have shortened it) that equals composedTitle is
// the window's title exactly.
bool ReadBackIsWhole(const char* composed) {
  constexpr int kLongestCharacter = 4;
  return lstrlen(composed) < kTitleLimit - kLongestCharacter;
}

void AdoptActiveWindow() {
  state.titleRestored = 0;
  SetWindowText(state.trackedWindow, state.savedTitle);
  state.trackedWindow = state.activeWindow;
  GetWindowText(state.trackedWindow, state.savedTitle, kTitleLimit);
  if (!IsIconic(state.trackedWindow) && state.titleDisplayOff == 0)
    DecorateTitle(state.trackedWindow);
}

void RefreshTrackedWindow() {
  if (IsIconic(state.trackedWindow) || state.titleDisplayOff == 1) return;
  GetWindowText(state.trackedWindow, state.scratchTitle, kTitleLimit);
  const bool ownNewTitle =
      !EqualsAsReadBack(state.composedTitle, state.scratchTitle, kTitleLimit);
  const bool refresh = ownNewTitle || state.memPrevKB != state.memNowKB ||
                       state.resPrevPct != state.resNowPct || state.timeNow.second == 0;
  if (!refresh) return;
  if (ownNewTitle) lstrcpy(state.savedTitle, state.scratchTitle);
  // The same items over the same title: the window already shows what it would get.
  if (!ComposeTitle() && !ownNewTitle && ReadBackIsWhole(state.composedTitle)) return;
  SetWindowText(state.trackedWindow, state.composedTitle);
}

}  // namespace

void TitleBarStep() {
  if (settings.alwaysOnTop == 1) return;
  state.activeWindow = GetActiveWindow();
  if (state.activeWindow == state.mainWindow) {
    if (state.titleRestored == 0) {
      SetWindowText(state.trackedWindow, state.savedTitle);
      state.titleRestored = 1;
    }
    return;
  }
  if (state.activeWindow != state.trackedWindow) {
    AdoptActiveWindow();
    return;
  }
  RefreshTrackedWindow();
}

void RestoreDecoratedTitle() {
  if (state.composedTitle[0] == '\0') return;  // nothing decorated yet
  GetWindowText(state.trackedWindow, state.scratchTitle, kTitleLimit);
  if (EqualsAsReadBack(state.composedTitle, state.scratchTitle, kTitleLimit))
    SetWindowText(state.trackedWindow, state.savedTitle);
}

void DecorateTitle(HWND window) {
  ComposeTitle();
  SetWindowText(window, state.composedTitle);
}
