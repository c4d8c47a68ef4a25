// Putting the instance's two records back to their initial values.
#pragma once

// Called before each start when several runs share one process (the scenario runner).
void ResetProgramState();
