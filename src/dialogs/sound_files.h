// The user's two sound files in the Settings dialog: the file buttons, the picker, the
// test buttons and the six controls that go with them.
#pragma once

#include "platform/win16.h"

enum class SoundFile { Hourly, Alarm };

// The six user-sound controls, enabled or disabled together.
void EnableUserSoundControls(HWND dialog, bool on);
// The file button shows the working copy's file name, "<none>" when it is empty.
void ShowSoundFileTitle(HWND dialog, SoundFile which);
void PickSoundFile(HWND dialog, SoundFile which);
void TestSoundFile(SoundFile which);

// The picker's starting directory for a stored path: what stands before the file's name,
// without the separator, "/" for a file at the root. Empty for a bare name.
void StartDirectoryOf(const char* path, const char* title, char* directory);
