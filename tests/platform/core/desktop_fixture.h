// A fresh simulated desktop for each test, with a window class whose procedure records
// the messages it gets and hands them to a per-test handler.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/win16.h"

namespace testing_support {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND makeWindow(const char* title = "");
  // Runs a message loop until PostQuitMessage; the hook supplies input when it is idle.
  int runLoop();

  static LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  platform::HeadlessDesktop* desktop = nullptr;
  static std::vector<Received> received;
  static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;
};

}  // namespace testing_support
