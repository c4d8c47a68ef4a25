/*
 * Gives each test a new simulated desktop and a registered "Test Class" whose procedure logs every
 * message before answering it. The log and the handler are static because a window procedure is a
 * plain function with no object to reach them through, so SetUp resets both.
 */
#include "platform/core/desktop_fixture.h"

#include "platform/core/window_manager.h"

namespace testing_support {

std::vector<Received> DesktopTest::received;
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> DesktopTest::handler;

void DesktopTest::SetUp() {
  auto d = std::make_unique<platform::HeadlessDesktop>();
  // Ownership moves to the backend below; this raw pointer lets tests keep driving the desktop.
  desktop = d.get();
  platform::installBackend(std::move(d));
  received.clear();
  handler = nullptr;
  WNDCLASS wc;
  wc.lpfnWndProc = recordingProcedure;
  wc.cbClsExtra = 4;
  wc.lpszClassName = "Test Class";
  ASSERT_NE(RegisterClass(&wc), 0);
}

// Handlers often capture locals of the test body by reference, and those are gone by now.
void DesktopTest::TearDown() { handler = nullptr; }

HWND DesktopTest::makeWindow(const char* title) {
  return CreateWindow("Test Class", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      100, 130, 0, 0, 1, nullptr);
}

int DesktopTest::runLoop() {
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return msg.wParam;
}

LRESULT DesktopTest::recordingProcedure(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
  // Logged before the handler runs, so messages it sends in turn come later in the log.
  received.push_back(Received{window, message, wParam});
  if (handler) return handler(window, message, wParam, lParam);
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace testing_support
