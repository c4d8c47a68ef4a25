// The icon's two figures and its caption. The boxes cover the two black panels of the
// icon image, which lies 2 pixels right of and below the window's origin. The figures'
// forms fit their boxes (value_model.h); each is also clipped to its box, so that no
// pixel of a figure ever lands on the bevel, where the next opaque fill would not
// reach it.
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "tick/tick.h"

namespace {
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The icon caption is read back with the title limit the caption always fits.
constexpr int kCaptionLimit = 99;
}  // namespace

void IconStep() {
  const HDC dc = GetWindowDC(state.mainWindow);
  SetMapMode(dc, MM_TEXT);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  // The font is made anew each tick, so no drawing object outlives the step.
  const HFONT font = CreateFont(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                                CLIP_TT_ALWAYS, PROOF_QUALITY, VARIABLE_PITCH, "ARIAL");
  const HGDIOBJ previousFont = SelectObject(dc, font);
  SetTextColor(dc, kYellow);
  SetBkColor(dc, kBlack);

  FormatResourceText();
  const RECT upperBox{4, 4, 32, 17};
  ExtTextOut(dc, 18, 5, ETO_OPAQUE | ETO_CLIPPED, &upperBox, state.resourceText,
             static_cast<UINT>(lstrlen(state.resourceText)), nullptr);

  SetTextColor(dc, kGreen);
  FormatMemoryText();
  const RECT lowerBox{4, 19, 32, 32};
  ExtTextOut(dc, 17, 20, ETO_OPAQUE | ETO_CLIPPED, &lowerBox, state.memoryText,
             static_cast<UINT>(lstrlen(state.memoryText)), nullptr);

  SelectObject(dc, previousFont);
  DeleteObject(font);
  ReleaseDC(state.mainWindow, dc);

  // The caption is rewritten only when the time text changes, so the desktop is not
  // asked to repaint it every second.
  GetWindowText(state.mainWindow, state.scratchTitle, kCaptionLimit);
  if (lstrcmp(state.scratchTitle, state.clockText) != 0)
    SetWindowText(state.mainWindow, state.clockText);
}
