// A simulated desktop with small test templates in the resource table, a dialog
// procedure that records the commands it gets and hands messages to a per-test handler,
// and helpers that give input the way the desktop does (posted key and mouse messages).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/desktop_fixture.h"

namespace testing_support {

// Ids of the test templates' controls.
enum : int {
  kEditHello = 101,   // "hello", border, tab stop
  kEditUpper = 102,   // ES_UPPERCASE, tab stop
  kEditLabelled = 103,
  kRadioAlpha = 201,  // "&Alpha", group start
  kRadioBeta = 202,   // "&Beta"
  kRadioGamma = 203,
  kCheck = 301,       // "&Check", its own group
  kDefault = 400,     // the default push button
  kList = 500,
  kIcon = 601,        // an icon control drawn 8 x 8 units, less than its icon
  kNoPrefix = 602,    // SS_NOPREFIX text "R&B"
};

struct Command {
  int id;
  int code;
};

class DialogTest : public DesktopTest {
 protected:
  void SetUp() override;

  // Runs template `name` owned by `owner`; each step runs at one idle wait of the
  // program, with the dialog; after the last step the dialog is ended with 99 unless it
  // has ended by itself.
  int runDialog(const char* name, std::vector<std::function<void(HWND)>> steps, HWND owner = 0);

  void type(HWND dialog, const std::string& text);
  void press(HWND dialog, int virtualKey, bool shift = false);
  void click(HWND dialog, int id);
  std::string text(HWND dialog, int id);
  int focusedId(HWND dialog);

  static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  static std::vector<Command> commands;
  static std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> dialogHandler;
  static BOOL initResult;
};

}  // namespace testing_support
