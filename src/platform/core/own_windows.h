// Creation of the platform's own kinds of window (message boxes, later dialogs) next to
// the program's windows made by CreateWindow.
#pragma once

#include <string>

#include "platform/core/window_manager.h"

namespace platform {

HWND createOwnWindow(WindowKind kind, WindowProcedure procedure, const std::string& className,
                     const std::string& title, DWORD style, RECT rect, HWND parent,
                     HINSTANCE instance, RECT frameInsets = RECT{});
// Makes the window's native window, with its title and place (the icon's is made when
// it is first shown).
void makeNative(Window& w);
// Gives a dialog control its text (SetWindowText and SetDlgItemText on a control).
void setControlText(HWND control, const std::string& text);
// A dialog control was shown or hidden: its dialog repaints where it lies.
void controlVisibilityChanged(HWND control);
// Cuts text to at most maxBytes bytes without splitting a UTF-8 character.
std::size_t utf8CutLength(const std::string& text, std::size_t maxBytes);

}  // namespace platform
