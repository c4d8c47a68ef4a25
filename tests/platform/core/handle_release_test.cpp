// Handles of windows that are gone are given back and reused as late as possible: a
// handle the program still holds names no new window until every other handle has been
// used, and a native id seen again after its window went gets a new handle.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/desktop_fixture.h"
#include "platform/core/handle_allocator.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"

namespace {

using platform::HandleAllocator;
using testing_support::DesktopTest;

TEST(HandleAllocator, FreshHandlesFirstThenTheOldestRelease) {
  HandleAllocator handles;
  std::set<HANDLE> seen;
  for (int i = 0; i < HandleAllocator::kLastHandle; ++i) {
    HANDLE h = handles.take();
    ASSERT_NE(h, 0);
    ASSERT_LE(h, HandleAllocator::kLastHandle);  // never a topmost/not-topmost marker
    ASSERT_TRUE(seen.insert(h).second) << h;
  }
  EXPECT_EQ(handles.take(), 0);  // all in use
  handles.release(70);
  handles.release(5);
  handles.release(900);
  EXPECT_EQ(handles.take(), 70);
  EXPECT_EQ(handles.take(), 5);
  EXPECT_EQ(handles.take(), 900);
  EXPECT_EQ(handles.take(), 0);
}

TEST(HandleAllocator, AReleaseBeforeExhaustionWaitsForTheFreshOnes) {
  HandleAllocator handles;
  HANDLE first = handles.take();
  handles.release(first);
  for (int i = 1; i < HandleAllocator::kLastHandle; ++i) ASSERT_NE(handles.take(), first);
  EXPECT_EQ(handles.take(), first);
}

TEST_F(DesktopTest, ChurnOfForeignWindowsNeverRunsOutOfHandles) {
  platform::NativeWindow firstNative = desktop->addForeignWindow("first");
  HWND first = platform::handleForNative(firstNative);
  desktop->destroyForeign(firstNative);  // the program may still hold `first`
  for (int i = 0; i < 70000; ++i) {
    platform::NativeWindow native = desktop->addForeignWindow("churn");
    desktop->activate(native);
    HWND h = GetActiveWindow();
    ASSERT_NE(h, 0) << "window " << i;
    if (i < HandleAllocator::kLastHandle - 1) {
      ASSERT_NE(h, first) << "reused early at " << i;
    }
    desktop->destroyForeign(native);
  }
  EXPECT_LE(platform::windowManager().windows.size(), 1u);
  EXPECT_TRUE(platform::windowManager().byNative.empty());
  // Our own windows still get handles, and their handles too are given back.
  HWND own = makeWindow("mine");
  ASSERT_NE(own, 0);
  EXPECT_TRUE(DestroyWindow(own));
  EXPECT_TRUE(platform::windowManager().windows.empty());
}

TEST_F(DesktopTest, ANativeIdSeenAgainAfterItsWindowWentGetsANewHandle) {
  const platform::NativeWindow reused = 0x4000001;  // an id the server hands out twice
  HWND before = platform::handleForNative(reused);
  ASSERT_NE(before, 0);
  EXPECT_EQ(platform::handleForNative(reused), before);
  platform::nativeWindowGone(reused);
  HWND after = platform::handleForNative(reused);
  EXPECT_NE(after, 0);
  EXPECT_NE(after, before);
  EXPECT_EQ(platform::nativeForHandle(before), 0u);  // the stale handle names nothing
  EXPECT_EQ(platform::nativeForHandle(after), reused);
}

}  // namespace
