// The whole platform surface the program sees: handles, messages, constants and the
// window, message, timer, menu, drawing, profile-file, resource and sound calls.
//
// The program is written against these calls by their classic names; everything
// Linux-specific (the simulated or the X11 desktop, fontconfig/FreeType, libsndfile/ALSA)
// lives behind them under src/platform. No X11, ALSA or FreeType type appears here.
//
// Handles are 16-bit numbers, 0 being "no handle", so that a window handle fits the
// 16-bit class words the instances share.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using BOOL = int;
using LONG = std::int32_t;
using ATOM = std::uint16_t;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR
using LPSTR = char*;
using LPCSTR = const char*;

using HANDLE = std::uint16_t;
using HWND = HANDLE;
using HMENU = HANDLE;
using HINSTANCE = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HFONT = HANDLE;
using HBRUSH = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HRSRC = HANDLE;
using HGLOBAL = HANDLE;
using HFILE = int;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

using WindowProcedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TimerProcedure = void (*)(HWND, UINT, UINT, DWORD);

struct POINT {
  int x = 0;
  int y = 0;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

struct WNDCLASS {
  UINT style = 0;
  WindowProcedure lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};

struct WINDOWPLACEMENT {
  UINT length = 0;
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

struct OFSTRUCT {
  BYTE cBytes = 0;
  BYTE fFixedDisk = 0;
  UINT nErrCode = 0;
  char szPathName[4096] = {};
};

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_MBUTTONDOWN = 0x0207;  // the middle button: pastes the primary selection
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_USER = 0x0400;

// System commands.
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// Hit-test code a click on the icon carries in wParam of the WM_NC* mouse messages.
constexpr WPARAM HTCAPTION = 2;

// ---------------------------------------------------------------------------
// Window classes and windows
// ---------------------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr int CW_USEDEFAULT = static_cast<std::int16_t>(0x8000);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_TOPMOST = 0xFFFF;
constexpr HWND HWND_NOTOPMOST = 0xFFFE;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

constexpr UINT WPF_SETMINPOSITION = 0x0001;

ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* windowClass);
WORD GetClassWord(HWND window, int offset);
WORD SetClassWord(HWND window, int offset, WORD value);
// Of this platform: brackets a test-and-set of class words that no other instance of the
// program may come between (the words are shared by every instance). Keep it short;
// brackets nest.
void LockClassWords(HWND window);
void UnlockClassWords(HWND window);

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL IsIconic(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
int GetWindowText(HWND window, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND window);
void SetWindowText(HWND window, LPCSTR text);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
void GetWindowRect(HWND window, RECT* rect);
void GetClientRect(HWND window, RECT* rect);
void ClientToScreen(HWND window, POINT* point);
HWND GetParent(HWND window);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND GetFocus();
HWND SetFocus(HWND window);
LONG GetWindowLong(HWND window, int offset);

// ---------------------------------------------------------------------------
// Messages and the loop
// ---------------------------------------------------------------------------
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------
UINT SetTimer(HWND window, UINT id, UINT elapseMs, TimerProcedure procedure);
BOOL KillTimer(HWND window, UINT id);

// ---------------------------------------------------------------------------
// Menus (the system menu)
// ---------------------------------------------------------------------------
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idNewItem, LPCSTR text);
BOOL AppendMenu(HMENU menu, UINT flags, UINT idNewItem, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Returns the previous check state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
int CheckMenuItem(HMENU menu, UINT idItem, UINT check);
// MF_ENABLED, MF_GRAYED or MF_DISABLED; returns the previous state, or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT idItem, UINT enable);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0 for a separator, 0xFFFF when out of range
int GetMenuString(HMENU menu, UINT idItem, LPSTR buffer, int maxCount, UINT flags);
UINT GetMenuState(HMENU menu, UINT idItem, UINT flags);  // 0xFFFF when there is no such item

// ---------------------------------------------------------------------------
// Message boxes and beeps
// ---------------------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
void MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
constexpr int MM_TEXT = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_TT_ALWAYS = 32;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int SYSTEM_FONT = 13;

HDC GetWindowDC(HWND window);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int SetMapMode(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx);
// Width in the low word, height in the high word, in the context's current font.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---------------------------------------------------------------------------
// Kernel: time of day, memory, resources counts, files, strings
// ---------------------------------------------------------------------------
// The time of day in the order the operating system's clock call hands it over.
struct TIMEOFDAY {
  BYTE minute = 0;
  BYTE hour = 0;
  BYTE hundredths = 0;
  BYTE second = 0;
};
void GetTimeOfDay(TIMEOFDAY* time);

// Free memory in bytes; 64 bits wide on this platform.
std::uint64_t GetFreeSpace(UINT flags);

constexpr UINT GFSR_SYSTEMRESOURCES = 0;
constexpr UINT GFSR_GDIRESOURCES = 1;
constexpr UINT GFSR_USERRESOURCES = 2;
UINT GetFreeSystemResources(UINT which);

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_EXIST = 0x4000;
constexpr HFILE HFILE_ERROR = -1;
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style);

LPSTR lstrcpy(LPSTR destination, LPCSTR source);
LPSTR lstrcpyn(LPSTR destination, LPCSTR source, int maxCount);
LPSTR lstrcat(LPSTR destination, LPCSTR source);
int lstrlen(LPCSTR text);
int lstrcmp(LPCSTR a, LPCSTR b);

// The runtime's number conversions. IntToStr writes a signed decimal number ("-" before
// negatives, no leading zeros) and returns the buffer (12 bytes always suffice).
// StrToInt skips leading white space, takes one optional sign and the decimal digits up
// to the first other character; no digits give 0; an out-of-range number saturates.
LPSTR IntToStr(long value, LPSTR buffer);
long StrToInt(LPCSTR text);

// Private profile files. A bare file name means the file of that name in the settings
// directory ($XDG_CONFIG_HOME, else ~/.config).
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                            int size, LPCSTR fileName);
int GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// ---------------------------------------------------------------------------
// Resources of the program
// ---------------------------------------------------------------------------
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL memory);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
BOOL GlobalUnlock(HGLOBAL memory);
BOOL FreeResource(HGLOBAL memory);

// ---------------------------------------------------------------------------
// Sound
// ---------------------------------------------------------------------------
constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;

// Plays a file (a path) or, with SND_MEMORY, a complete WAVE image in memory; always
// returns when the sound has ended. A null sound stops whatever plays.
BOOL sndPlaySound(LPCSTR sound, UINT flags);

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
// WM_CHAR and WM_SYSCHAR carry the character typed (a Unicode code point) in wParam; one
// that does not fit 16 bits comes whole in lParam.

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;

// The state of a key as of the message being handled: the high bit set while it is
// down.
std::int16_t GetKeyState(int virtualKey);

// ---------------------------------------------------------------------------
// Dialog boxes and their controls
// ---------------------------------------------------------------------------
// Dialog templates are data. The program's resource table holds each under the type
// "DIALOG" and its name; the entry's data points at a DLGTEMPLATE. Positions and sizes
// are in dialog units of the platform's system font.
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x0080;

// Buttons ("BUTTON"): the low four bits choose the kind.
constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_LEFTTEXT = 0x20;
// Edit fields ("EDIT").
constexpr DWORD ES_LEFT = 0x00;
constexpr DWORD ES_CENTER = 0x01;
constexpr DWORD ES_RIGHT = 0x02;
constexpr DWORD ES_UPPERCASE = 0x08;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
// Static controls ("STATIC"): the low four bits choose the kind.
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_NOPREFIX = 0x80;  // "&" is shown as written, not as a mnemonic

struct DLGITEMTEMPLATE {
  DWORD style;  // WS_* and the class's own style bits; WS_CHILD | WS_VISIBLE implied
  int x, y, cx, cy;
  int id;                 // -1: a control the program never addresses
  const char* className;  // "BUTTON", "EDIT" or "STATIC"
  const char* text;       // for SS_ICON the icon resource's name
};

struct DLGTEMPLATE {
  DWORD style;  // WS_POPUP, WS_CAPTION, DS_MODALFRAME, WS_THICKFRAME
  int x, y, cx, cy;
  const char* caption;
  const DLGITEMTEMPLATE* items;
  int itemCount;
};

using DialogProcedure = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs a modal dialog from the template of that name; returns the value given to
// EndDialog, or -1 when the template is missing or the dialog cannot be created.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProcedure procedure);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Strings of the resource table: type "STRING", the id in decimal as the name.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount);

// Notifications (the high word of WM_COMMAND's lParam; its low word is the control).
// Enter and Escape send WM_COMMAND with the button's id and BN_CLICKED like a click.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x0300;

// Button messages and states.
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// Edit-field messages. EM_GETSEL returns (end << 16) | start, in characters.
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;  // lParam: start in the low word, end in the high (-1: to the end)
constexpr UINT EM_GETMODIFY = WM_USER + 8;
constexpr UINT EM_SETMODIFY = WM_USER + 9;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;  // wParam: the most characters, 0 for no limit

// List boxes ("LISTBOX"): one selected item at most; a list longer than the box scrolls.
// LBN_SELCHANGE follows a change of the selection by the user (click, Up, Down, Home,
// End), LBN_DBLCLK a double click on an item.
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr UINT LB_ADDSTRING = WM_USER + 1;    // text: the item; returns its index
constexpr UINT LB_RESETCONTENT = WM_USER + 5;
constexpr UINT LB_SETCURSEL = WM_USER + 7;    // wParam: the index, 0xFFFF for none
constexpr UINT LB_GETCURSEL = WM_USER + 9;    // LB_ERR when nothing is selected
constexpr UINT LB_GETTEXT = WM_USER + 10;     // wParam: the index; buffer: the item's text
constexpr UINT LB_GETTEXTLEN = WM_USER + 11;  // wParam: the index; bytes without the zero
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr UINT LB_GETTOPINDEX = WM_USER + 15;
constexpr LRESULT LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

// Messages whose lParam is a text or a buffer. This platform's lParam is 32 bits wide and
// cannot carry a pointer, so these messages travel through calls of their own:
// SendTextMessage hands a text to the window (WM_SETTEXT, LB_ADDSTRING);
// SendBufferMessage gives it a buffer to fill (WM_GETTEXT with wParam the buffer's size,
// LB_GETTEXT with wParam the item's index). Both return what the message returns.
LRESULT SendTextMessage(HWND window, UINT message, WPARAM wParam, LPCSTR text);
LRESULT SendBufferMessage(HWND window, UINT message, WPARAM wParam, LPSTR buffer);

constexpr LPARAM MAKELONG(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WORD LOWORD(LPARAM value) { return static_cast<WORD>(static_cast<DWORD>(value) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM value) { return static_cast<WORD>(static_cast<DWORD>(value) >> 16); }

// ---------------------------------------------------------------------------
// The file-open dialog
// ---------------------------------------------------------------------------
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;  // without it a choice moves the next picker's start
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
  DWORD lStructSize = 0;
  HWND hwndOwner = 0;
  HINSTANCE hInstance = 0;
  LPCSTR lpstrFilter = nullptr;  // pairs of description and pattern, ended by two zero bytes
  LPSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;
  LPSTR lpstrFile = nullptr;  // in: the name to start with; out: the full path chosen
  DWORD nMaxFile = 0;
  LPSTR lpstrFileTitle = nullptr;  // out: the chosen file's name without its directory
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  UINT nFileOffset = 0;
  UINT nFileExtension = 0;
  LPCSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};

BOOL GetOpenFileName(OPENFILENAME* request);
// The file's name without its directory; 0 on success, else the buffer size needed
// (positive) or -1 for a name that is not a valid path.
int GetFileTitle(LPCSTR file, LPSTR title, WORD size);
