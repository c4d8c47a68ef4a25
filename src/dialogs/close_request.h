// Every dialog of the program treats a close request as its Cancel command.
#pragma once

#include "platform/win16.h"

inline BOOL PostCancelCommand(HWND dialog) {
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}
