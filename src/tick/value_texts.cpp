// The two icon texts, written from the value model.
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "tick/tick.h"
#include "tick/value_model.h"

void FormatResourceText() {
  // The figure lies within -100..100, so it and its "%" fit resourceText.
  char digits[12];
  IntToStr(ResourceFigure(), digits);
  lstrcpy(state.resourceText, digits);
  lstrcat(state.resourceText, "%");
}

void FormatMemoryText() { FormatShortMemory(MemoryFigure(), state.memoryText); }
