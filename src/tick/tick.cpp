// The tick: one reading of the clock and the counts, then every step in a fixed order.
// No step ends the tick early. The alarm step may open the reminder box, whose modal
// loop runs further ticks nested inside this one; afterwards only the last step is left,
// and it keeps the latest readings.
#include "tick/tick.h"

#include "state/runtime_state.h"
#include "state/settings.h"
#include "tick/value_model.h"

void RunTick() {
  FormatClockText(state.clockText);
  state.memNowKB = ReadFreeMemoryKB();
  state.resNowPct = ReadFreeResourcesPct();
  if (settings.hideIcon == 0) IconStep();
  if (settings.alwaysOnTop == 0) TitleBarStep();
  HourlyChimeStep();
  AlarmStep();
  state.memPrevKB = state.memNowKB;
  state.resPrevPct = state.resNowPct;
}
