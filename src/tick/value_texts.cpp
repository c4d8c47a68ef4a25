// The two icon texts, written from the value model in the forms that fit the icon's
// boxes (see value_model.h).
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "tick/tick.h"
#include "tick/value_model.h"

void FormatResourceText() {
  static_assert(sizeof state.resourceText >= 6, "room for -100 and 100%");
  FormatIconResources(ResourceFigure(), state.resourceText);
}

void FormatMemoryText() { FormatIconMemory(MemoryFigure(), state.memoryText); }
