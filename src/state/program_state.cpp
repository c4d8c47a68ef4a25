// The instance's two records, and their reset to the values they hold at start.
#include "state/program_state.h"

#include "state/runtime_state.h"
#include "state/settings.h"

Settings settings;
RuntimeState state;

void ResetProgramState() {
  settings = Settings{};
  state = RuntimeState{};
}
