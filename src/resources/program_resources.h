// The program's resource table (icons, built-in sounds, dialog templates), handed to the
// platform once before WinMain runs.
#pragma once

void RegisterProgramResources();
