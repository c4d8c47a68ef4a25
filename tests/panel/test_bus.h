// What the panel tests share: a private session bus (dbus-daemon of its own, ended with
// the test), and a StatusNotifierWatcher of the test's own on it that records which
// items registered and reads their properties, calls their methods and counts their
// signals, as a panel does.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace paneltest {

// dbus-daemon --session on a socket of its own; its address is exported, so that the
// program under test and the watcher meet on it.
class PrivateBus {
 public:
  PrivateBus() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                          nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char line[512];
    FILE* out = fdopen(fds[0], "r");
    if (out != nullptr && fgets(line, sizeof line, out) != nullptr) {
      address_ = line;
      while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    }
    if (out != nullptr) fclose(out);
    if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return pid_ > 0 && !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

inline sd_bus* openBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  return bus;
}

// A menu item as GetLayout gave it.
struct LayoutItem {
  int id = 0;
  std::string label;
  std::string type;
  bool enabled = true;
  std::string toggleType;
  int toggleState = -1;
};

// The watcher: org.kde.StatusNotifierWatcher on its own connection. `other` is pumped
// too while the test waits, for a test whose item lives in this same process.
class TestWatcher {
 public:
  explicit TestWatcher(std::function<void()> other = {}) : other_(std::move(other)) {
    bus_ = openBus();
    if (bus_ == nullptr) return;
    sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                             table(), this);
    sd_bus_add_match(bus_, nullptr,
                     "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'",
                     &TestWatcher::onNameOwnerChanged, this);
    // Every signal of the items, counted by member.
    sd_bus_add_match(bus_, nullptr, "type='signal',interface='org.kde.StatusNotifierItem'",
                     &TestWatcher::onItemSignal, this);
    sd_bus_add_match(bus_, nullptr, "type='signal',interface='com.canonical.dbusmenu'",
                     &TestWatcher::onItemSignal, this);
    claimed_ = sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0) >= 0;
  }
  ~TestWatcher() { leave(); }

  bool ready() const { return bus_ != nullptr && claimed_; }
  // The watcher leaves the bus (a panel that ends).
  void leave() {
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
  }

  // Runs both connections until `done` or the time is up.
  bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pumpOnce(10);
    }
    return true;
  }
  void pumpFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) pumpOnce(10);
  }

  // The registered item's bus name (its unique name when it registered by path); empty:
  // none is registered or it has left.
  const std::string& item() const { return item_; }
  // Reads and calls the item of that name without being its watcher (a panel of its
  // own holds the watcher's name); forgotten when the name leaves the bus.
  void follow(const std::string& name) {
    // News of the name's earlier owner, still queued, must not forget the new one.
    if (bus_ != nullptr)
      while (sd_bus_process(bus_, nullptr) > 0) {
      }
    item_ = name;
  }
  int registrations() const { return registrations_; }
  // Why the last call failed.
  const std::string& lastError() const { return lastError_; }
  int signalCount(const std::string& member) const {
    auto found = signals_.find(member);
    return found == signals_.end() ? 0 : found->second;
  }
  int totalSignals() const {
    int total = 0;
    for (const auto& [member, count] : signals_) total += count;
    return total;
  }

  // A method call to the item, answered while both connections keep running. The reply
  // is handed to `read`; false when the call failed.
  bool call(const char* path, const char* interface, const char* member,
            const std::function<int(sd_bus_message*)>& append,
            const std::function<void(sd_bus_message*)>& read = {}) {
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(bus_, &message, item_.c_str(), path, interface, member) < 0)
      return false;
    if (append && append(message) < 0) {
      sd_bus_message_unref(message);
      return false;
    }
    struct Pending {
      bool done = false;
      bool ok = false;
      const std::function<void(sd_bus_message*)>* read;
      std::string error;
    } pending{false, false, &read, {}};
    sd_bus_slot* slot = nullptr;
    int r = sd_bus_call_async(
        bus_, &slot, message,
        [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
          auto* p = static_cast<Pending*>(userdata);
          p->done = true;
          p->ok = !sd_bus_message_is_method_error(reply, nullptr);
          if (!p->ok) {
            const sd_bus_error* error = sd_bus_message_get_error(reply);
            p->error = error != nullptr && error->message != nullptr ? error->message : "failed";
          }
          if (p->ok && *p->read) (*p->read)(reply);
          return 0;
        },
        &pending, 3'000'000);
    sd_bus_message_unref(message);
    if (r < 0) return false;
    pumpUntil([&] { return pending.done; }, 4000);
    sd_bus_slot_unref(slot);
    lastError_ = pending.done ? pending.error : "no answer";
    return pending.ok;
  }

  // One property of the item, read by `read` from inside its variant.
  bool property(const char* name, const char* signature, const std::function<void(sd_bus_message*)>& read) {
    return call(
        "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "ss", "org.kde.StatusNotifierItem", name); },
        [&](sd_bus_message* reply) {
          if (sd_bus_message_enter_container(reply, 'v', signature) >= 0) read(reply);
        });
  }

  std::string stringProperty(const char* name) {
    std::string value;
    property(name, "s", [&](sd_bus_message* m) {
      const char* s = nullptr;
      if (sd_bus_message_read(m, "s", &s) >= 0) value = s;
    });
    return value;
  }

  // The tooltip's title and text.
  std::pair<std::string, std::string> toolTip() {
    std::pair<std::string, std::string> out;
    property("ToolTip", "(sa(iiay)ss)", [&](sd_bus_message* m) {
      const char* icon = nullptr;
      const char* title = nullptr;
      const char* text = nullptr;
      if (sd_bus_message_enter_container(m, 'r', "sa(iiay)ss") < 0) return;
      sd_bus_message_read(m, "s", &icon);
      sd_bus_message_skip(m, "a(iiay)");
      if (sd_bus_message_read(m, "ss", &title, &text) >= 0) out = {title, text};
    });
    return out;
  }

  // The pixmaps by side: ARGB bytes in network order.
  std::map<int, std::vector<std::uint8_t>> pixmaps() {
    std::map<int, std::vector<std::uint8_t>> out;
    property("IconPixmap", "a(iiay)", [&](sd_bus_message* m) {
      if (sd_bus_message_enter_container(m, 'a', "(iiay)") < 0) return;
      while (sd_bus_message_enter_container(m, 'r', "iiay") > 0) {
        int width = 0;
        int height = 0;
        const void* data = nullptr;
        size_t size = 0;
        sd_bus_message_read(m, "ii", &width, &height);
        sd_bus_message_read_array(m, 'y', &data, &size);
        if (width == height)
          out[width].assign(static_cast<const std::uint8_t*>(data),
                            static_cast<const std::uint8_t*>(data) + size);
        sd_bus_message_exit_container(m);
      }
    });
    return out;
  }

  bool clickAt(const char* member, int x, int y) {
    return call("/StatusNotifierItem", "org.kde.StatusNotifierItem", member,
                [&](sd_bus_message* m) { return sd_bus_message_append(m, "ii", x, y); });
  }

  // The menu's items under its root, as GetLayout gives them (after AboutToShow, as a
  // panel opens it).
  std::vector<LayoutItem> menu() {
    std::vector<LayoutItem> items;
    call("/MenuBar", "com.canonical.dbusmenu", "AboutToShow",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "i", 0); });
    call(
        "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
        [](sd_bus_message* m) { return sd_bus_message_append(m, "iias", 0, -1, 0); },
        [&](sd_bus_message* m) {
          unsigned revision = 0;
          sd_bus_message_read(m, "u", &revision);
          if (sd_bus_message_enter_container(m, 'r', "ia{sv}av") < 0) return;
          int root = 0;
          sd_bus_message_read(m, "i", &root);
          sd_bus_message_skip(m, "a{sv}");
          if (sd_bus_message_enter_container(m, 'a', "v") < 0) return;
          while (sd_bus_message_enter_container(m, 'v', "(ia{sv}av)") > 0) {
            LayoutItem item;
            sd_bus_message_enter_container(m, 'r', "ia{sv}av");
            sd_bus_message_read(m, "i", &item.id);
            sd_bus_message_enter_container(m, 'a', "{sv}");
            while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
              const char* key = nullptr;
              sd_bus_message_read(m, "s", &key);
              std::string k = key;
              char type = 0;
              const char* contents = nullptr;
              sd_bus_message_peek_type(m, &type, &contents);
              sd_bus_message_enter_container(m, 'v', contents);
              if (std::strcmp(contents, "s") == 0) {
                const char* s = nullptr;
                sd_bus_message_read(m, "s", &s);
                if (k == "label") item.label = s;
                if (k == "type") item.type = s;
                if (k == "toggle-type") item.toggleType = s;
              } else if (std::strcmp(contents, "b") == 0) {
                int b = 1;
                sd_bus_message_read(m, "b", &b);
                if (k == "enabled") item.enabled = b != 0;
              } else if (std::strcmp(contents, "i") == 0) {
                int i = 0;
                sd_bus_message_read(m, "i", &i);
                if (k == "toggle-state") item.toggleState = i;
              } else {
                sd_bus_message_skip(m, contents);
              }
              sd_bus_message_exit_container(m);
              sd_bus_message_exit_container(m);
            }
            sd_bus_message_exit_container(m);
            sd_bus_message_skip(m, "av");
            sd_bus_message_exit_container(m);
            sd_bus_message_exit_container(m);
            items.push_back(item);
          }
        });
    return items;
  }

  bool clickMenuItem(int id) {
    return call("/MenuBar", "com.canonical.dbusmenu", "Event", [&](sd_bus_message* m) {
      int r = sd_bus_message_append(m, "is", id, "clicked");
      if (r >= 0) r = sd_bus_message_append(m, "v", "i", 0);
      if (r >= 0) r = sd_bus_message_append(m, "u", 0u);
      return r;
    });
  }

 private:
  void pumpOnce(int ms) {
    if (other_) other_();
    if (bus_ == nullptr) {
      usleep(ms * 1000);
      return;
    }
    int r;
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (other_) {
      sd_bus_wait(bus_, 2000);  // the other connection is polled each round
    } else {
      sd_bus_wait(bus_, static_cast<uint64_t>(ms) * 1000);
    }
  }

  static const sd_bus_vtable* table() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &TestWatcher::onRegisterItem, 0),
        SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", &TestWatcher::onRegisterHost, 0),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", &TestWatcher::getTrue, 0, 0),
        SD_BUS_PROPERTY("ProtocolVersion", "i", &TestWatcher::getZero, 0, 0),
        SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
        SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
        SD_BUS_VTABLE_END};
    return vtable;
  }
  static int onRegisterItem(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<TestWatcher*>(userdata);
    const char* service = nullptr;
    sd_bus_message_read(m, "s", &service);
    self->item_ = (service != nullptr && service[0] == '/') ? sd_bus_message_get_sender(m) : service;
    ++self->registrations_;
    return sd_bus_reply_method_return(m, "");
  }
  static int onRegisterHost(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "");
  }
  static int getTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                     sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
  }
  static int getZero(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                     sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 0);
  }
  static int onNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<TestWatcher*>(userdata);
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0) return 0;
    if (!self->item_.empty() && self->item_ == name && after[0] == '\0') self->item_.clear();
    return 0;
  }
  static int onItemSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<TestWatcher*>(userdata);
    ++self->signals_[sd_bus_message_get_member(m)];
    return 0;
  }

  sd_bus* bus_ = nullptr;
  bool claimed_ = false;
  std::function<void()> other_;
  std::string item_;
  int registrations_ = 0;
  std::map<std::string, int> signals_;
  std::string lastError_;
};

}  // namespace paneltest
