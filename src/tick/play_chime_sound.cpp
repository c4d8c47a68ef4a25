// Playing a chime count times, one play after the other; each play returns only when
// its sound has ended. A sound still playing is stopped once, before the first play.
// The built-in image is loaded once per call and released after the last play.
#include "platform/win16.h"
#include "state/runtime_state.h"
#include "state/settings.h"
#include "tick/tick.h"

void PlayChimeSound(LPCSTR resourceName, LPCSTR filePath, int count) {
  if (settings.internalSounds == 1) {
    const HRSRC resource = FindResource(state.appInstance, resourceName, "WAVE");
    const HGLOBAL memory = LoadResource(state.appInstance, resource);
    const auto* image = static_cast<LPCSTR>(LockResource(memory));
    sndPlaySound(nullptr, SND_NODEFAULT);
    for (int i = 0; i < count; ++i) sndPlaySound(image, SND_MEMORY);
    GlobalUnlock(memory);
    FreeResource(memory);
    return;
  }
  sndPlaySound(nullptr, SND_NODEFAULT);
  for (int i = 0; i < count; ++i) sndPlaySound(filePath, SND_SYNC);
}
