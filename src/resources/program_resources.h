// The program's resource table (icons, built-in sounds), handed to the platform once
// before WinMain runs.
#pragma once

void RegisterProgramResources();
