// The item on sd-bus. Two objects are exported once the bus is open: the item at
// /StatusNotifierItem and its menu at /MenuBar; sd-bus answers Introspect and the
// properties' Get and GetAll from the tables below. The watcher is followed through
// NameOwnerChanged, so a panel that restarts gets the item again.
#include "platform/panel/status_notifier_item.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/panel/panel_image.h"
#include "platform/panel/sd_bus_library.h"

namespace platform::panel {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Two seconds, in microseconds: the longest that show() blocks while it waits for the watcher's
// answer.
constexpr std::uint64_t kCallTimeoutUs = 2'000'000;
constexpr int kSeparatorIdBase = 1 << 20;  // above every command id of a menu
// Largest first: the reply's body grows to its whole size with the first picture and
// takes the other two without being moved again.
constexpr int kPixmapSides[] = {48, 32, 22};

// sd-bus's own start entry names a symbol of the library, which is not linked; an entry
// without it says only that the table has no parameter names.
constexpr sd_bus_vtable vtableStart() {
  sd_bus_vtable start{};
  start.type = _SD_BUS_VTABLE_START;
  start.flags = 0;
  start.x.start.element_size = sizeof(sd_bus_vtable);
  return start;
}

class Item;

// The first error of a series of appends ends it.
struct Writer {
  // The calls chain, and each does nothing once r is negative, so a handler builds a whole reply
  // and looks at r once at the end. Each open needs its own close, innermost first, or the message
  // cannot be sealed and sent.
  const SdBusLibrary& bus;
  sd_bus_message* m;
  // May be given the result of an earlier call: when making the reply failed, the writer starts
  // with that error and does not touch the null message.
  int r = 0;
  Writer& open(char type, const char* contents) {
    if (r >= 0) r = bus.openContainer(m, type, contents);
    return *this;
  }
  Writer& close() {
    if (r >= 0) r = bus.closeContainer(m);
    return *this;
  }
  Writer& str(const char* text) {
    if (r >= 0) r = bus.append(m, "s", text);
    return *this;
  }
  Writer& i32(int value) {
    if (r >= 0) r = bus.append(m, "i", value);
    return *this;
  }
  Writer& boolean(bool value) {
    // sd-bus takes a "b" from the argument list as an int.
    if (r >= 0) r = bus.append(m, "b", value ? 1 : 0);
    return *this;
  }
  // One entry of an a{sv} of a menu item's properties.
  Writer& prop(const char* key, const char* text) {
    // A dictionary entry is the key followed by a variant that names its own type, so two
    // containers are opened and the variant is closed before the entry.
    return open('e', "sv").str(key).open('v', "s").str(text).close().close();
  }
  Writer& prop(const char* key, int value) {
    return open('e', "sv").str(key).open('v', "i").i32(value).close().close();
  }
  Writer& propBool(const char* key, bool value) {
    return open('e', "sv").str(key).open('v', "b").boolean(value).close().close();
  }
};


// One connection to the session bus with the item and its menu on it. open() makes it and exports
// the objects, show() registers it with the watcher, and process() then runs the handlers below,
// which get the Item back through their userdata pointer and call the hooks. The members are open
// to those handlers because they are plain functions. Pictures and menu are kept here and turned
// into messages when a panel asks for them.
class Item final : public StatusNotifierItem {
 public:
  // Takes over the bus connection, which the destructor or lost() closes. The process id keeps the
  // name apart from those of other running programs on the bus.
  Item(const SdBusLibrary& lib, sd_bus* bus, ItemHooks hooks)
      : lib(lib), bus(bus), hooks(std::move(hooks)) {
    name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  }
  // The slots go before the connection they belong to. After lost() both are gone already and
  // nothing is done here.
  ~Item() override {
    for (sd_bus_slot* slot : slots) lib.slotUnref(slot);
    if (bus != nullptr) lib.flushCloseUnref(bus);
  }

  bool exportObjects(std::string* why);

  bool show(std::string* why) override;
  void hide() override;
  bool shown() const override { return isShown; }
  void setIcon(const std::uint32_t* pixels, int side, int stride) override;
  // Stores the texts without sending a signal; getToolTip() reads them when a panel asks for the
  // property.
  void setToolTip(const std::string& title, const std::string& text) override {
    if (title != toolTipTitle) toolTipTitle = title;
    if (text != toolTipText) toolTipText = text;
  }
  void checkMenu() override;
  // After the connection is lost this gives -1, which poll passes over.
  int descriptor() const override { return bus == nullptr ? -1 : lib.getFd(bus); }
  short pollEvents() const override {
    int events = bus == nullptr ? 0 : lib.getEvents(bus);
    // With an error or nothing asked for, waiting for input is still right: a closed connection
    // shows up as readable, and process() then finds out.
    return static_cast<short>(events <= 0 ? POLLIN : events);
  }
  void process() override;
  std::uint64_t signalsSent() const override { return signals; }

  void emit(const char* path, const char* interface, const char* member);
  void makePixmaps();
  int appendLayout(sd_bus_message* reply, int parent);
  void refreshLayout();  // the menu as it is now, when it was edited since it was read
  void writeItem(Writer& w, const MenuEntry& entry, int id, bool withChildren);
  const MenuEntry* entryById(int id, int* index);
  void lost();

  const SdBusLibrary& lib;
  // Null once the connection is lost. The item does not connect again, so a new one has to be
  // opened.
  sd_bus* bus;
  ItemHooks hooks;
  std::string name;
  // The registrations of the two objects and the signal match. Each carries a pointer to this
  // Item, so they must be released before it goes.
  std::vector<sd_bus_slot*> slots;
  bool isShown = false;
  std::string watcher;  // the unique name of the watcher that took the item
  std::vector<std::uint32_t> square;  // the pixels last set
  int side = 0;
  std::vector<std::uint8_t> rowChanged;  // per row of `square`: changed since the pixmaps were made
  std::vector<ArgbPixmap> pixmaps;       // largest first
  bool pixmapsStale = false;
  std::string toolTipTitle;
  std::string toolTipText;
  std::vector<MenuEntry> layout;  // the menu as the panel last read it
  std::uint32_t layoutRevision = 1;
  std::uint64_t menuSeen = 0;  // the menu's own revision behind `layout`
  // False until a panel first reads the menu and again after checkMenu() has announced an edit;
  // refreshLayout() sets it.
  bool layoutKnown = false;
  std::uint64_t signals = 0;
};

// The pointer is the one exportObjects() gave at registration.
Item* self(void* userdata) { return static_cast<Item*>(userdata); }

// ---- The item's properties and methods

int getString(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
              void* userdata, sd_bus_error*) {
  // IconName, the theme path and the overlay and attention names match none of these and are
  // answered with an empty text, so the picture is taken from IconPixmap.
  const char* value = "";
  if (std::strcmp(property, "Category") == 0) value = "ApplicationStatus";
  else if (std::strcmp(property, "Id") == 0) value = "horlogix";
  else if (std::strcmp(property, "Title") == 0) value = "Horlogix";
  else if (std::strcmp(property, "Status") == 0) value = "Active";
  return self(userdata)->lib.append(reply, "s", value);
}

// Serves three properties. IconPixmap gets the pictures, brought up to date first; the overlay and
// attention ones get an empty array. Each picture is its width, its height and its bytes, largest
// first.
int getPixmap(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
              void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  Writer w{item->lib, reply};
  w.open('a', "(iiay)");
  if (std::strcmp(property, "IconPixmap") == 0) {
    item->makePixmaps();
    for (const ArgbPixmap& pixmap : item->pixmaps) {
      w.open('r', "iiay").i32(pixmap.side()).i32(pixmap.side());
      if (w.r >= 0) w.r = item->lib.appendArray(reply, 'y', pixmap.bytes().data(), pixmap.bytes().size());
      w.close();
      if (w.r < 0) break;
    }
  }
  return w.close().r;
}

int getToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
               void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  Writer w{item->lib, reply};
  // The four fields are an icon name and an array of pictures, both left empty, and then the title
  // and the text.
  w.open('r', "sa(iiay)ss").str("").open('a', "(iiay)").close();
  return w.str(item->toolTipTitle.c_str()).str(item->toolTipText.c_str()).close().r;
}

int getFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
             void* userdata, sd_bus_error*) {
  return self(userdata)->lib.append(reply, "b", 0);
}

// Zero stands for no window.
int getWindowId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
  return self(userdata)->lib.append(reply, "i", 0);
}

int getMenuPath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
  return self(userdata)->lib.append(reply, "o", kMenuPath);
}

// The two numbers are the place of the click on the screen. A negative return makes sd-bus answer
// the caller with an error; otherwise an empty reply is sent once the hook, when there is one, has
// returned.
int onActivate(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  int x = 0;
  int y = 0;
  if (int r = item->lib.read(m, "ii", &x, &y); r < 0) return r;
  if (item->hooks.activate) item->hooks.activate(x, y);
  return item->lib.replyReturn(m, "");
}

int onContextMenu(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  int x = 0;
  int y = 0;
  if (int r = item->lib.read(m, "ii", &x, &y); r < 0) return r;
  if (item->hooks.contextMenu) item->hooks.contextMenu(x, y);
  return item->lib.replyReturn(m, "");
}

// A middle click or the wheel: the icon has nothing for them.
int onIgnored(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return self(userdata)->lib.replyReturn(m, "");
}

// sd-bus keeps using this table after registration, so it must last as long as the slot.
// IconPixmap and ToolTip lack the constant flag because their values change while the program
// runs; a property that begins to change has to lose the flag, as clients may keep constant
// values.
const sd_bus_vtable kItemTable[] = {
    vtableStart(),
    SD_BUS_PROPERTY("Category", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("WindowId", "i", getWindowId, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", getPixmap, 0, 0),
    SD_BUS_PROPERTY("OverlayIconName", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", getPixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconName", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", getPixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionMovieName", "s", getString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", getToolTip, 0, 0),
    SD_BUS_PROPERTY("ItemIsMenu", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", getMenuPath, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", onActivate, 0),
    SD_BUS_METHOD("ContextMenu", "ii", "", onContextMenu, 0),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", onIgnored, 0),
    SD_BUS_METHOD("Scroll", "is", "", onIgnored, 0),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END};

// ---- The menu

int getMenuVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                   void* userdata, sd_bus_error*) {
  // The u suffix matters: "u" reads an unsigned int from the argument list.
  return self(userdata)->lib.append(reply, "u", 3u);
}

int getMenuString(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                  void* userdata, sd_bus_error*) {
  // Serves TextDirection and Status.
  return self(userdata)->lib.append(reply, "s",
                                    std::strcmp(property, "Status") == 0 ? "normal" : "ltr");
}

int getThemePath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                 void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  Writer w{item->lib, reply};
  return w.open('a', "s").close().r;
}

// The menu is one level: the root (id 0) and its items, each known by its command id
// (a separator by its place).
int itemId(const MenuEntry& entry, std::size_t index) {
  // A separator at place 3 gets 1048576 + 3 = 1048579. Command ids must stay below that base and
  // must not be 0, or they would be taken for a separator or the root.
  return entry.separator ? kSeparatorIdBase + static_cast<int>(index) : entry.id;
}

// Searches the menu as last read. The pointer leads into layout and holds until refreshLayout()
// replaces it. index may be null.
const MenuEntry* Item::entryById(int id, int* index) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (itemId(layout[i], i) == id) {
      if (index != nullptr) *index = static_cast<int>(i);
      return &layout[i];
    }
  }
  return nullptr;
}

// Writes one item as its id, its properties and an empty list of children.
void Item::writeItem(Writer& w, const MenuEntry& entry, int id, bool withChildren) {
  (void)withChildren;
  w.open('r', "ia{sv}av").i32(id).open('a', "{sv}");
  if (entry.separator) {
    w.prop("type", "separator");
  } else {
    w.prop("label", menuLabel(entry.text).c_str());
    // Properties left out have their default value in this protocol, and enabled is true by
    // default, so it is sent just for a disabled item.
    if (!entry.enabled) w.propBool("enabled", false);
    // An unchecked item shows no mark, as in the icon's own menu.
    if (entry.checked) w.prop("toggle-type", "checkmark").prop("toggle-state", 1);
  }
  // Closes the properties, writes the empty list of children, and closes the item itself.
  w.close().open('a', "v").close().close();
}

void Item::refreshLayout() {
  // Without a revision hook an edit cannot be noticed, and the menu read first is kept. The
  // revision number given to panels is not changed here; that is done where an edit is announced.
  if (layoutKnown && (!hooks.menuRevision || hooks.menuRevision() == menuSeen)) return;
  if (hooks.menu) layout = hooks.menu();
  if (hooks.menuRevision) menuSeen = hooks.menuRevision();
  layoutKnown = true;
}

// Writes the two results of GetLayout: the revision, then the tree from parent down. The menu is
// brought up to date first, so that ids are looked up in what the program has now. An id that is
// no longer there ends in -EINVAL, which the caller gets as an error.
int Item::appendLayout(sd_bus_message* reply, int parent) {
  refreshLayout();
  Writer w{lib, reply};
  // Set directly so that a failed append stops what follows.
  w.r = lib.append(reply, "u", layoutRevision);
  if (parent != 0) {
    int index = 0;
    const MenuEntry* entry = entryById(parent, &index);
    if (entry == nullptr) return -EINVAL;
    writeItem(w, *entry, parent, false);
    return w.r;
  }
  // The root has no entry in layout, so it is written by hand; its property tells the panel that
  // it has children to show.
  w.open('r', "ia{sv}av").i32(0).open('a', "{sv}").prop("children-display", "submenu").close();
  w.open('a', "v");
  for (std::size_t i = 0; i < layout.size(); ++i) {
    // The children are an array of variants, so each item is wrapped in one that spells out its
    // type.
    w.open('v', "(ia{sv}av)");
    writeItem(w, layout[i], itemId(layout[i], i), false);
    w.close();
  }
  return w.close().close().r;
}

int onGetLayout(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  int parent = 0;
  int depth = 0;
  if (int r = item->lib.read(m, "ii", &parent, &depth); r < 0) return r;
  sd_bus_message* reply = nullptr;
  int r = item->lib.newMethodReturn(m, &reply);
  if (r >= 0) r = item->appendLayout(reply, parent);
  // A null bus means the one the message belongs to. Sending takes its own reference, so ours is
  // dropped below whether or not it was sent; dropping a null message does nothing.
  if (r >= 0) r = item->lib.send(nullptr, reply, nullptr);
  item->lib.messageUnref(reply);
  return r;
}

int onGetGroupProperties(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  std::vector<int> ids;
  // Reading gives a positive number for each id, 0 at the end of the array and a negative one on
  // error. The array has to be left again before the rest of the message could be read.
  int r = item->lib.enterContainer(m, 'a', "i");
  int id = 0;
  while (r >= 0 && (r = item->lib.read(m, "i", &id)) > 0) ids.push_back(id);
  if (r < 0) return r;
  item->lib.exitContainer(m);
  sd_bus_message* reply = nullptr;
  r = item->lib.newMethodReturn(m, &reply);
  // A failure to make the reply goes in as r, and the appends are then skipped.
  Writer w{item->lib, reply, r};
  w.open('a', "(ia{sv})");
  for (int wanted : ids) {
    int index = 0;
    const MenuEntry* entry = item->entryById(wanted, &index);
    // An id that is not in the layout last read is left out of the answer and does not fail the
    // whole call.
    if (entry == nullptr) continue;
    // The same properties as writeItem() gives, without the list of children; the two must agree,
    // or an item would look different depending on how the panel asked.
    w.open('r', "ia{sv}").i32(wanted).open('a', "{sv}");
    if (entry->separator) {
      w.prop("type", "separator");
    } else {
      w.prop("label", menuLabel(entry->text).c_str());
      if (!entry->enabled) w.propBool("enabled", false);
      if (entry->checked) w.prop("toggle-type", "checkmark").prop("toggle-state", 1);
    }
    w.close().close();
  }
  w.close();
  r = w.r;
  if (r >= 0) r = item->lib.send(nullptr, reply, nullptr);
  item->lib.messageUnref(reply);
  return r;
}

// Answers for label, enabled and toggle-state. The reply must hold one variant, so an unknown item
// or another property gets an empty text.
int onGetProperty(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  int id = 0;
  const char* property = nullptr;
  if (int r = item->lib.read(m, "is", &id, &property); r < 0) return r;
  const MenuEntry* entry = item->entryById(id, nullptr);
  sd_bus_message* reply = nullptr;
  int r = item->lib.newMethodReturn(m, &reply);
  Writer w{item->lib, reply, r};
  if (entry != nullptr && std::strcmp(property, "label") == 0) {
    w.open('v', "s").str(menuLabel(entry->text).c_str()).close();
  } else if (entry != nullptr && std::strcmp(property, "enabled") == 0) {
    w.open('v', "b").boolean(entry->enabled).close();
  } else if (entry != nullptr && std::strcmp(property, "toggle-state") == 0) {
    w.open('v', "i").i32(entry->checked ? 1 : 0).close();
  } else {
    w.open('v', "s").str("").close();
  }
  r = w.r;
  if (r >= 0) r = item->lib.send(nullptr, reply, nullptr);
  item->lib.messageUnref(reply);
  return r;
}

void clicked(Item* item, int id, const char* event) {
  // Panels also report events such as hovering and opening; those need no action.
  if (std::strcmp(event, "clicked") != 0) return;
  item->refreshLayout();  // a panel may click an item it knows from an earlier layout
  const MenuEntry* entry = item->entryById(id, nullptr);
  // Checked against the menu as it is now: an item removed or disabled since the panel drew it
  // does nothing.
  if (entry == nullptr || entry->separator || !entry->enabled) return;
  if (item->hooks.choose) item->hooks.choose(entry->id);
}

int onEvent(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  int id = 0;
  const char* event = nullptr;
  if (int r = item->lib.read(m, "is", &id, &event); r < 0) return r;
  std::string name = event;  // the message's strings live as long as it is read
  clicked(item, id, name.c_str());
  return item->lib.replyReturn(m, "");
}

int onEventGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  // The events are gathered first and acted on once the whole message has been read, so a
  // malformed group triggers none of them.
  std::vector<std::pair<int, std::string>> events;
  int r = item->lib.enterContainer(m, 'a', "(isvu)");
  while (r >= 0 && (r = item->lib.enterContainer(m, 'r', "isvu")) > 0) {
    int id = 0;
    const char* event = nullptr;
    r = item->lib.read(m, "is", &id, &event);
    if (r >= 0) events.emplace_back(id, event);
    // The event's data and time stamp are not needed, but must be passed over before the structure
    // can be left.
    if (r >= 0) r = item->lib.skip(m, "vu");
    if (r >= 0) r = item->lib.exitContainer(m);
  }
  if (r < 0) return r;
  for (const auto& [id, event] : events) clicked(item, id, event.c_str());
  sd_bus_message* reply = nullptr;
  r = item->lib.newMethodReturn(m, &reply);
  Writer w{item->lib, reply, r};
  r = w.open('a', "i").close().r;
  if (r >= 0) r = item->lib.send(nullptr, reply, nullptr);
  item->lib.messageUnref(reply);
  return r;
}

// The panel asks before it opens the menu: it must read the layout again when the menu
// was edited since it last did (a check mark moved).
bool layoutStale(Item* item) {
  // Compares without reading the menu; without a revision hook a menu already read counts as
  // current.
  return !item->layoutKnown ||
         (item->hooks.menuRevision && item->hooks.menuRevision() != item->menuSeen);
}

int onAboutToShow(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  int id = 0;
  if (int r = item->lib.read(m, "i", &id); r < 0) return r;
  bool stale = layoutStale(item);
  // A menu that is not known was either not read yet, so its number is still unused, or was
  // counted by checkMenu(). Here just an edit not announced so far gets a new number. The menu
  // itself is read at the GetLayout that follows.
  if (stale && item->layoutKnown) ++item->layoutRevision;
  return item->lib.replyReturn(m, "b", stale ? 1 : 0);
}

// The reply has two arrays: the ids to read again and the ids not found. The menu goes stale as a
// whole, so the first holds the root, 0, or nothing, whatever ids were asked about, and the second
// is empty.
int onAboutToShowGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  bool stale = layoutStale(item);
  if (stale && item->layoutKnown) ++item->layoutRevision;
  sd_bus_message* reply = nullptr;
  int r = item->lib.newMethodReturn(m, &reply);
  Writer w{item->lib, reply, r};
  w.open('a', "i");
  if (stale) w.i32(0);
  r = w.close().open('a', "i").close().r;
  if (r >= 0) r = item->lib.send(nullptr, reply, nullptr);
  item->lib.messageUnref(reply);
  return r;
}

// Both objects share the same Item as userdata. The type strings here must match what the handlers
// read and append, because sd-bus checks calls and replies against them.
const sd_bus_vtable kMenuTable[] = {
    vtableStart(),
    SD_BUS_PROPERTY("Version", "u", getMenuVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", getMenuString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", getMenuString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", getThemePath, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", onGetLayout, 0),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", onGetGroupProperties, 0),
    SD_BUS_METHOD("GetProperty", "is", "v", onGetProperty, 0),
    SD_BUS_METHOD("Event", "isvu", "", onEvent, 0),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", onEventGroup, 0),
    SD_BUS_METHOD("AboutToShow", "i", "b", onAboutToShow, 0),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", onAboutToShowGroup, 0),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END};

// Arrives when the watcher's name gets another owner. An empty new owner means that the watcher
// has gone. The item is then marked as not shown and the hook is told whether there is a watcher
// to register with; registering again takes another call of show().
int onNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Item* item = self(userdata);
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (item->lib.read(m, "sss", &name, &before, &after) < 0) return 0;
  if (std::strcmp(name, kWatcherName) != 0) return 0;
  bool present = after != nullptr && after[0] != '\0';
  // News of the watcher that took the item (read late, after the registration) is no news.
  if (present && item->watcher == after) return 0;
  item->isShown = false;  // a new watcher, or none, does not know the item
  item->watcher.clear();
  if (item->hooks.watcherChanged) item->hooks.watcherChanged(present);
  return 0;
}

// ---- The item's life

bool Item::exportObjects(std::string* why) {
  sd_bus_slot* slot = nullptr;
  int r = lib.addObjectVtable(bus, &slot, kItemPath, kItemInterface, kItemTable, this);
  if (r >= 0) {
    slots.push_back(slot);
    r = lib.addObjectVtable(bus, &slot, kMenuPath, kMenuInterface, kMenuTable, this);
  }
  if (r >= 0) {
    slots.push_back(slot);
    r = lib.addMatch(bus, &slot,
                     "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                     "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'",
                     onNameOwnerChanged, this);
  }
  if (r < 0) {
    *why = std::string("the item cannot be put on the session bus: ") + std::strerror(-r);
    return false;
  }
  slots.push_back(slot);
  return true;
}

// Takes the item's own name on the bus, then asks the watcher to register it. Blocks until the
// answer or the timeout. On failure why says what went wrong and the item stays not shown.
bool Item::show(std::string* why) {
  if (isShown) return true;
  if (bus == nullptr) {
    *why = "the session bus connection was lost";
    return false;
  }
  int r = lib.requestName(bus, name.c_str(), 0);
  // The name may still be held from an earlier show(): onNameOwnerChanged() clears isShown but
  // does not give the name back. Holding it already is therefore no failure.
  if (r < 0 && r != -EALREADY) {
    *why = "the name " + name + " cannot be taken on the session bus: " + std::strerror(-r);
    return false;
  }
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  r = lib.newMethodCall(bus, &call, kWatcherName, kWatcherPath, kWatcherName,
                        "RegisterStatusNotifierItem");
  if (r >= 0) r = lib.append(call, "s", name.c_str());
  // Other messages that come in during the wait are queued by sd-bus and handled later by
  // process().
  if (r >= 0) r = lib.call(bus, call, kCallTimeoutUs, &error, &reply);
  if (r < 0) {
    *why = error.message != nullptr
               ? std::string("no StatusNotifierWatcher takes the item (") + error.message + ")"
               : std::string("no StatusNotifierWatcher takes the item (") + std::strerror(-r) + ")";
    // A failed registration does not leave the name taken.
    lib.releaseName(bus, name.c_str());
  }
  if (r >= 0) {
    // The answer comes from the unique name behind the watcher's well-known one.
    // onNameOwnerChanged() compares against it to tell this watcher from a new one.
    const char* sender = reply != nullptr ? lib.getSender(reply) : nullptr;
    watcher = sender != nullptr ? sender : "";
  }
  // The text in error was copied into why above, so it can go now. These three calls accept what
  // was left empty or null on a failed path.
  lib.errorFree(&error);
  lib.messageUnref(reply);
  lib.messageUnref(call);
  isShown = r >= 0;
  return isShown;
}

// The protocol has no call to unregister: the watcher drops the item when its name leaves the bus.
// The connection and the objects stay, so show() can bring it back.
void Item::hide() {
  if (!isShown || bus == nullptr) return;
  lib.releaseName(bus, name.c_str());
  isShown = false;
}

// For signals without arguments. One that could not be queued is not counted.
void Item::emit(const char* path, const char* interface, const char* member) {
  if (bus == nullptr) return;
  if (lib.emitSignal(bus, path, interface, member, "") >= 0) ++signals;
}

// Keeps a copy of the picture, so the caller's pixels are needed just during the call. stride is
// counted in pixels. When nothing differs from the last picture, no signal is sent and no pixmap
// is made again.
void Item::setIcon(const std::uint32_t* pixels, int newSide, int stride) {
  if (newSide <= 0) return;
  bool changed = false;
  if (newSide != side) {
    side = newSide;
    square.assign(static_cast<std::size_t>(side) * side, 0);
    // All rows are flagged for a new size. A wholly black row equals the zeros just assigned, so
    // the comparison below would miss it and its pixmap rows would stay transparent.
    rowChanged.assign(static_cast<std::size_t>(side), 1);
    pixmaps.clear();
    // On a high-density screen the device-sized square goes along too.
    if (side > kPixmapSides[0]) pixmaps.emplace_back(side, side);
    // A square of 64 gives pixmaps of 64, 48, 32 and 22; one of 48 gives 48, 32 and 22.
    for (int pixmapSide : kPixmapSides) pixmaps.emplace_back(side, pixmapSide);
    changed = true;
  }
  // Row by row: the pixmaps are made again only where the picture changed.
  for (int y = 0; y < side; ++y) {
    std::uint32_t* mine = &square[static_cast<std::size_t>(y) * side];
    const std::uint32_t* given = pixels + static_cast<long>(y) * stride;
    std::size_t bytes = static_cast<std::size_t>(side) * sizeof(std::uint32_t);
    if (std::memcmp(mine, given, bytes) == 0) continue;
    std::memcpy(mine, given, bytes);
    rowChanged[static_cast<std::size_t>(y)] = 1;
    changed = true;
  }
  if (!changed) return;
  pixmapsStale = true;  // made when a panel asks for them
  // The signal carries no pixels; the panel answers it by reading IconPixmap, which runs
  // makePixmaps().
  if (isShown) emit(kItemPath, kItemInterface, "NewIcon");
}

// Changes from several setIcon() calls gather in rowChanged until a panel asks. All pixmaps share
// those flags, so each must be updated before they are cleared.
void Item::makePixmaps() {
  if (!pixmapsStale) return;
  pixmapsStale = false;
  for (ArgbPixmap& pixmap : pixmaps) pixmap.update(square.data(), rowChanged.data());
  std::fill(rowChanged.begin(), rowChanged.end(), 0);
}

// Tells the panel of an edit to a menu it has read. Clearing layoutKnown also holds back further
// signals until the panel reads the menu again, so a run of edits sends one.
void Item::checkMenu() {
  if (!isShown || !layoutKnown || !hooks.menuRevision || hooks.menuRevision() == menuSeen) return;
  ++layoutRevision;
  layoutKnown = false;  // read again at the next GetLayout
  if (bus == nullptr) return;
  // The arguments are the new revision and the item whose children changed, here the root, 0.
  if (lib.emitSignal(bus, kMenuPath, kMenuInterface, "LayoutUpdated", "ui", layoutRevision, 0) >= 0)
    ++signals;
}

// The slots are released before the connection they belong to, and bus is set to null before the
// hook runs, so a hook that calls back into the item finds it disconnected.
void Item::lost() {
  for (sd_bus_slot* slot : slots) lib.slotUnref(slot);
  slots.clear();
  lib.flushCloseUnref(bus);
  bus = nullptr;
  isShown = false;
  if (hooks.watcherChanged) hooks.watcherChanged(false);
}

// sd-bus reads no further than the message it dispatches: what else came stays in the
// socket, where the next poll sees it, so one message is taken per round (asking again
// would only read nothing, one more system call for each change of the icon). Messages
// it holds already, read while a call waited for its reply, poll does not announce:
// sd-bus says so with a timeout of zero, and they are all taken now.
void Item::process() {
  while (bus != nullptr) {
    // The handlers, and through them the hooks, run inside this call. The loop looks at bus again
    // before each round.
    int r = lib.process(bus, nullptr);
    if (r < 0) {
      lost();  // the bus went away (the session ends)
      return;
    }
    std::uint64_t timeout = 0;
    // Goes round again just when a message was handled and more are already waiting in memory.
    if (r == 0 || lib.getTimeout(bus, &timeout) <= 0 || timeout != 0) return;
  }
}

}  // namespace

// Turns the & that marks an access key into the _ that panels expect. A doubled && becomes a plain
// &, and an underscore of the text is doubled so that it is not taken for a mark: "Sa&ve_as && go"
// becomes "Sa_ve__as & go".
std::string menuLabel(const std::string& text) {
  std::string label;
  label.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        label += '&';
        ++i;
      } else {
        label += '_';
      }
    } else if (text[i] == '_') {
      label += "__";
    } else {
      label += text[i];
    }
  }
  return label;
}

// Returns null with the reason in why when the library, the session bus or the export fails. The
// item returned is not yet shown; that takes show().
std::unique_ptr<StatusNotifierItem> StatusNotifierItem::open(ItemHooks hooks, std::string* why) {
  const SdBusLibrary& lib = sdBusLibrary();
  if (!lib.usable) {
    *why = "sd-bus cannot be loaded (" + lib.error + ")";
    return nullptr;
  }
  sd_bus* bus = nullptr;
  if (int r = lib.openUser(&bus); r < 0) {
    *why = std::string("no session bus (") + std::strerror(-r) + ")";
    return nullptr;
  }
  // From here the item owns the connection, so the early return below closes it. It lives on the
  // heap because the registrations keep its address.
  auto item = std::make_unique<Item>(lib, bus, std::move(hooks));
  if (!item->exportObjects(why)) return nullptr;
  return item;
}

}  // namespace platform::panel
