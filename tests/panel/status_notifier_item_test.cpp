// The panel item on a private session bus, read by a watcher of the test's own in the
// same process: what a panel sees of it (registration, pixmaps, tooltip, menu), what
// its clicks and menu choices do, and which signals it sends.
#include "platform/panel/status_notifier_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <memory>
#include <thread>

#include "test_bus.h"

namespace {

using paneltest::LayoutItem;
using paneltest::PrivateBus;
using paneltest::TestWatcher;
using platform::panel::MenuEntry;
using platform::panel::StatusNotifierItem;

// A square whose every pixel names its place: 0x00XXYY55.
std::vector<std::uint32_t> namedSquare(int side) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels[static_cast<std::size_t>(y) * side + x] = (static_cast<std::uint32_t>(x) << 16) | (y << 8) | 0x55;
  return pixels;
}

// What every pixmap must hold for this square: each pixel the source pixel under its
// centre, opaque, A R G B; the sizes 22, 32 and 48, and the square's own when larger.
// Empty when they all do, else what differs first.
std::string pixmapsDiffer(const std::map<int, std::vector<std::uint8_t>>& pixmaps,
                          const std::vector<std::uint32_t>& square, int from) {
  std::vector<int> sides = {22, 32, 48};
  if (from > 48) sides.push_back(from);
  if (pixmaps.size() != sides.size()) return std::to_string(pixmaps.size()) + " pixmaps";
  for (int side : sides) {
    auto found = pixmaps.find(side);
    if (found == pixmaps.end() || found->second.size() != static_cast<std::size_t>(side * side * 4))
      return "no whole " + std::to_string(side) + "-pixel pixmap";
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        std::uint32_t want = square[static_cast<std::size_t>((2 * y + 1) * from / (2 * side)) * from +
                                    (2 * x + 1) * from / (2 * side)];
        const std::uint8_t* got = &found->second[static_cast<std::size_t>(y * side + x) * 4];
        if (got[0] != 0xFF || got[1] != ((want >> 16) & 0xFF) || got[2] != ((want >> 8) & 0xFF) ||
            got[3] != (want & 0xFF))
          return "the " + std::to_string(side) + "-pixel pixmap at " + std::to_string(x) + "," + std::to_string(y);
      }
  }
  return "";
}

class ItemTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start; install the dbus package";
    platform::panel::ItemHooks hooks;
    hooks.activate = [this](int x, int y) { activations_.push_back({x, y}); };
    hooks.contextMenu = [this](int x, int y) { contextMenus_.push_back({x, y}); };
    hooks.menu = [this] { return menu_; };
    hooks.menuRevision = [this] { return revision_; };
    hooks.choose = [this](int id) { chosen_.push_back(id); };
    hooks.watcherChanged = [this](bool present) { watcherNews_.push_back(present); };
    std::string why;
    item_ = StatusNotifierItem::open(std::move(hooks), &why);
    ASSERT_NE(item_, nullptr) << why;
    watcher_ = std::make_unique<TestWatcher>([this] {
      if (!showing_) item_->process();
    });
    ASSERT_TRUE(watcher_->ready());
  }

  bool show() {
    std::string why;
    // The item's registration is a call the watcher must answer while the item waits:
    // the watcher runs in a thread of its own for that moment.
    bool shown = false;
    showing_ = true;  // the item's connection is the caller's until it returns
    std::thread caller([&] { shown = item_->show(&why); });
    watcher_->pumpUntil([&] { return watcher_->registrations() > registered_; });
    caller.join();
    showing_ = false;
    registered_ = watcher_->registrations();
    EXPECT_TRUE(shown) << why;
    return shown;
  }

  PrivateBus bus_;
  std::atomic<bool> showing_{false};
  std::unique_ptr<StatusNotifierItem> item_;
  std::unique_ptr<TestWatcher> watcher_;
  int registered_ = 0;
  std::vector<std::pair<int, int>> activations_;
  std::vector<std::pair<int, int>> contextMenus_;
  std::vector<MenuEntry> menu_ = {
      {8003, "&Settings...", false, false, true},
      {8004, "&Record Icon Position", false, false, false},
      {8002, "Always on &Top", false, true, true},
      {8005, "Snake_case && more", false, false, true},
      {0, "", true, false, true},
      {0xF060, "&Close", false, false, true},
  };
  std::uint64_t revision_ = 1;
  std::vector<int> chosen_;
  std::vector<bool> watcherNews_;
};

TEST_F(ItemTest, RegistersWithTitleTooltipAndPixmapsAtThreeSizes) {
  std::vector<std::uint32_t> square = namedSquare(32);
  item_->setIcon(square.data(), 32, 32);
  item_->setToolTip("9:30", "Free resources 71 %, free memory 5120 KB");
  ASSERT_TRUE(show());
  ASSERT_NE(watcher_->item(), "");
  EXPECT_EQ(watcher_->stringProperty("Title"), "Horlogix");
  EXPECT_EQ(watcher_->stringProperty("Status"), "Active");
  EXPECT_EQ(watcher_->toolTip(), std::make_pair(std::string("9:30"),
                                               std::string("Free resources 71 %, free memory 5120 KB")));

  auto pixmaps = watcher_->pixmaps();
  ASSERT_EQ(pixmaps.size(), 3u);
  for (int side : {22, 32, 48}) ASSERT_EQ(pixmaps[side].size(), static_cast<std::size_t>(side * side * 4)) << side;
  // 32: the pixels themselves, opaque, A R G B in that order.
  const auto& exact = pixmaps[32];
  for (int i = 0; i < 32 * 32; ++i) {
    ASSERT_EQ(exact[4 * i], 0xFF);
    ASSERT_EQ(exact[4 * i + 1], (i % 32));
    ASSERT_EQ(exact[4 * i + 2], (i / 32));
    ASSERT_EQ(exact[4 * i + 3], 0x55);
  }
  // 48 and 22: each pixel the source pixel under its centre.
  struct Probe {
    int side, x, y, fromX, fromY;
  };
  for (Probe p : {Probe{48, 0, 0, 0, 0}, Probe{48, 47, 47, 31, 31}, Probe{48, 1, 2, 1, 1},
                  Probe{48, 3, 4, 2, 3}, Probe{22, 0, 0, 0, 0}, Probe{22, 21, 21, 31, 31},
                  Probe{22, 10, 11, 15, 16}}) {
    const auto& bytes = pixmaps[p.side];
    std::size_t at = 4 * (static_cast<std::size_t>(p.y) * p.side + p.x);
    EXPECT_EQ(bytes[at + 1], p.fromX) << p.side << " " << p.x << "," << p.y;
    EXPECT_EQ(bytes[at + 2], p.fromY) << p.side << " " << p.x << "," << p.y;
  }
}

TEST_F(ItemTest, NewIconOnlyWhenThePixelsChange) {
  std::vector<std::uint32_t> square = namedSquare(32);
  item_->setIcon(square.data(), 32, 32);
  ASSERT_TRUE(show());
  watcher_->pumpFor(50);
  int before = watcher_->totalSignals();
  for (int second = 0; second < 3; ++second) {
    item_->setIcon(square.data(), 32, 32);
    item_->setToolTip("9:3" + std::to_string(second), "Free resources 71 %, free memory 5120 KB");
    item_->checkMenu();
  }
  watcher_->pumpFor(100);
  EXPECT_EQ(watcher_->totalSignals(), before) << "nothing changed in the picture or the menu";

  EXPECT_EQ(pixmapsDiffer(watcher_->pixmaps(), square, 32), "");
  square[5 * 32 + 7] = 0x00FFFF00;
  item_->setIcon(square.data(), 32, 32);
  item_->setIcon(square.data(), 32, 32);
  watcher_->pumpUntil([&] { return watcher_->signalCount("NewIcon") == 1; });
  watcher_->pumpFor(50);
  EXPECT_EQ(watcher_->signalCount("NewIcon"), 1);
  EXPECT_EQ(watcher_->totalSignals(), before + 1);
  EXPECT_EQ(item_->signalsSent(), 1u);
  auto pixmaps = watcher_->pixmaps();
  EXPECT_EQ(pixmaps[32][4 * (5 * 32 + 7) + 1], 0xFF);
  EXPECT_EQ(pixmaps[32][4 * (5 * 32 + 7) + 3], 0x00);
  EXPECT_EQ(pixmapsDiffer(pixmaps, square, 32), "");
}

// The pixmaps are made again only where the picture changed: after each change, at
// every size, they are what the whole picture gives, whichever rows changed (the first
// and last, one in the middle, all of them), and also when the square's size changes
// (a move to a high-density screen, and back) or the same change is undone.
TEST_F(ItemTest, PixmapsFollowEveryChangeOfThePicture) {
  std::vector<std::uint32_t> square = namedSquare(32);
  item_->setIcon(square.data(), 32, 32);
  ASSERT_TRUE(show());
  ASSERT_EQ(pixmapsDiffer(watcher_->pixmaps(), square, 32), "");
  struct Change {
    int side, firstRow, rows;
    std::uint32_t colour;
  };
  for (Change change : {Change{32, 0, 1, 0x00FF0000}, Change{32, 31, 1, 0x0000FF00}, Change{32, 17, 13, 0x00123456},
                        Change{32, 0, 32, 0x00000000}, Change{64, 3, 5, 0x00ABCDEF}, Change{64, 63, 1, 0x00FEDCBA},
                        Change{32, 2, 1, 0x00555555}, Change{32, 2, 1, 0x00AAAAAA}}) {
    if (static_cast<int>(square.size()) != change.side * change.side) square = namedSquare(change.side);
    for (int y = change.firstRow; y < change.firstRow + change.rows; ++y)
      for (int x = y % 3; x < change.side; x += 5) square[static_cast<std::size_t>(y * change.side + x)] = change.colour;
    // Handed over from inside a wider surface, as the icon window's pixels are.
    int stride = change.side + 7;
    std::vector<std::uint32_t> surface(static_cast<std::size_t>(stride) * change.side, 0x00FFFFFF);
    for (int y = 0; y < change.side; ++y)
      std::copy_n(&square[static_cast<std::size_t>(y * change.side)], change.side, &surface[static_cast<std::size_t>(y * stride)]);
    item_->setIcon(surface.data(), change.side, stride);
    EXPECT_EQ(pixmapsDiffer(watcher_->pixmaps(), square, change.side), "")
        << change.side << "-pixel square, rows " << change.firstRow << " to " << change.firstRow + change.rows - 1;
  }
}

TEST_F(ItemTest, ClicksReachTheHooksWithTheirPlace) {
  ASSERT_TRUE(show());
  EXPECT_TRUE(watcher_->clickAt("Activate", 640, 12));
  EXPECT_TRUE(watcher_->clickAt("ContextMenu", 600, 20));
  EXPECT_TRUE(watcher_->clickAt("SecondaryActivate", 1, 1));
  EXPECT_EQ(activations_, (std::vector<std::pair<int, int>>{{640, 12}}));
  EXPECT_EQ(contextMenus_, (std::vector<std::pair<int, int>>{{600, 20}}));
}

TEST_F(ItemTest, MenuShowsItemsMarksAndGreyingAndActsOnEnabledItems) {
  ASSERT_TRUE(show());
  std::vector<LayoutItem> items = watcher_->menu();
  ASSERT_EQ(items.size(), menu_.size());
  EXPECT_EQ(items[0].id, 8003);
  EXPECT_EQ(items[0].label, "_Settings...");
  EXPECT_TRUE(items[0].enabled);
  EXPECT_EQ(items[0].toggleType, "");
  EXPECT_EQ(items[1].label, "_Record Icon Position");
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[2].label, "Always on _Top");
  EXPECT_EQ(items[2].toggleType, "checkmark");
  EXPECT_EQ(items[2].toggleState, 1);
  EXPECT_EQ(items[3].label, "Snake__case & more");
  EXPECT_EQ(items[4].type, "separator");
  EXPECT_EQ(items[5].id, 0xF060);
  EXPECT_EQ(items[5].label, "_Close");

  EXPECT_TRUE(watcher_->clickMenuItem(8003));
  EXPECT_TRUE(watcher_->clickMenuItem(8004));  // greyed: nothing
  EXPECT_TRUE(watcher_->clickMenuItem(items[4].id));  // a separator: nothing
  EXPECT_TRUE(watcher_->clickMenuItem(0xF060));
  EXPECT_EQ(chosen_, (std::vector<int>{8003, 0xF060}));

  // The check mark moves: the panel is told, and reads it anew.
  menu_[2].checked = false;
  ++revision_;
  item_->checkMenu();
  watcher_->pumpUntil([&] { return watcher_->signalCount("LayoutUpdated") == 1; });
  EXPECT_EQ(watcher_->signalCount("LayoutUpdated"), 1);
  items = watcher_->menu();
  ASSERT_EQ(items.size(), menu_.size());
  EXPECT_EQ(items[2].toggleType, "");
  EXPECT_EQ(items[2].toggleState, -1);
}

TEST_F(ItemTest, HideGivesTheNameBackAndTheWatcherIsFollowed) {
  ASSERT_TRUE(show());
  watcher_->pumpFor(50);
  watcherNews_.clear();  // the watcher's own start, heard after the item registered
  item_->hide();
  EXPECT_FALSE(item_->shown());
  EXPECT_TRUE(watcher_->pumpUntil([&] { return watcher_->item().empty(); }))
      << "the item's name is still on the bus";
  ASSERT_TRUE(show());
  EXPECT_EQ(watcher_->registrations(), 2);

  // The panel ends, then another starts: the item hears of both.
  watcher_->leave();
  auto other = std::make_unique<TestWatcher>([this] {
    if (!showing_) item_->process();
  });
  ASSERT_TRUE(other->ready());
  other->pumpUntil([&] { return watcherNews_.size() >= 2; });
  EXPECT_EQ(watcherNews_, (std::vector<bool>{false, true}));
  EXPECT_FALSE(item_->shown()) << "a new watcher does not know the item";
}

TEST(ItemWithoutBus, SaysThereIsNoSessionBus) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/horlogix-bus", 1);
  std::string why;
  auto item = StatusNotifierItem::open({}, &why);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(item, nullptr);
  EXPECT_NE(why.find("no session bus"), std::string::npos) << why;
}

}  // namespace
