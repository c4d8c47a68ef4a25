// The main window class "Horlogix v2.40", with its two shared class words.
#include "platform/win16.h"
#include "shell/shell.h"
#include "state/runtime_state.h"

int RegisterMainClass() {
  WNDCLASS windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WNDPROC;
  // Room for two 16-bit words, at the offsets 0 and 2 named in messages.h. The system clears them
  // at registration, so the settings guard starts out as 0.
  windowClass.cbClsExtra = 4;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = state.appInstance;
  windowClass.hIcon = LoadIcon(state.appInstance, "ZOZIR");
  windowClass.hCursor = 0;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = state.classNameText;
  return RegisterClass(&windowClass) == 0 ? -1 : 0;
}

void UnregisterMainClass() {
  WNDCLASS windowClass{};
  // Must come before UnregisterClass, since the brush handle is read back from the class itself.
  // Unregistering also requires that the class has no windows left.
  GetClassInfo(state.appInstance, state.classNameText, &windowClass);
  DeleteObject(windowClass.hbrBackground);
  UnregisterClass(state.classNameText, state.appInstance);
}
