// The two icon texts, written from the value model in the forms that fit the icon's
// boxes (see value_model.h). The resources' figure seldom moves: while it is what it was
// its text is kept (unless the text no longer holds what was written for it). The free
// memory in KB moves nearly every second, so its text is simply written.
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "tick/tick.h"
#include "tick/value_model.h"

namespace {

template <std::size_t N>
struct WrittenText {
  std::int32_t figure = 0;
  char text[N] = {};
  bool valid = false;

  bool holds(std::int32_t now, const char* buffer) const {
    return valid && figure == now && lstrcmp(buffer, text) == 0;
  }
  void remember(std::int32_t now, const char* buffer) {
    figure = now;
    lstrcpyn(text, buffer, N);
    valid = true;
  }
};

WrittenText<sizeof state.resourceText> resourceWritten;

}  // namespace

void FormatResourceText() {
  static_assert(sizeof state.resourceText >= 6, "room for -100 and 100%");
  const std::int32_t figure = ResourceFigure();
  if (resourceWritten.holds(figure, state.resourceText)) return;
  FormatIconResources(figure, state.resourceText);
  resourceWritten.remember(figure, state.resourceText);
}

void FormatMemoryText() { FormatIconMemory(MemoryFigure(), state.memoryText); }
