// A panel for the benchmark: the StatusNotifierWatcher on the session bus, and a host
// that does what KDE's does when an item says NewIcon: it reads IconPixmap again. It
// counts what the item sends, second by second, from the last SIGUSR1 on; SIGUSR2
// appends the counts to the file named on the command line:
//   signals, the most in one second, the seconds that had any, NewIcon signals whose
//   pixmap was the same as before, and the host's reads.
//   g++ -O2 -o panel-watcher panel_watcher.cpp -lsystemd
#include <signal.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t resetAsked = 0;
volatile sig_atomic_t dumpAsked = 0;
volatile sig_atomic_t endAsked = 0;

struct Counts {
  long signals = 0;
  long sameNewIcons = 0;
  long reads = 0;
  std::map<long, int> perSecond;
};

sd_bus* bus = nullptr;
std::string item;
Counts counts;
std::vector<unsigned char> lastPixmap;

long nowSecond() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec;
}

int onPixmap(sd_bus_message* reply, void*, sd_bus_error*) {
  if (sd_bus_message_is_method_error(reply, nullptr)) return 0;
  ++counts.reads;
  std::vector<unsigned char> bytes;
  if (sd_bus_message_enter_container(reply, 'v', "a(iiay)") >= 0 &&
      sd_bus_message_enter_container(reply, 'a', "(iiay)") >= 0) {
    while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
      int w = 0, h = 0;
      const void* data = nullptr;
      size_t size = 0;
      sd_bus_message_read(reply, "ii", &w, &h);
      sd_bus_message_read_array(reply, 'y', &data, &size);
      bytes.insert(bytes.end(), static_cast<const unsigned char*>(data),
                   static_cast<const unsigned char*>(data) + size);
      sd_bus_message_exit_container(reply);
    }
  }
  if (bytes == lastPixmap) ++counts.sameNewIcons;
  lastPixmap = bytes;
  return 0;
}

int onSignal(sd_bus_message* m, void*, sd_bus_error*) {
  const char* sender = sd_bus_message_get_sender(m);
  if (sender == nullptr || item.empty()) return 0;
  ++counts.signals;
  ++counts.perSecond[nowSecond()];
  if (std::strcmp(sd_bus_message_get_member(m), "NewIcon") == 0) {
    sd_bus_call_method_async(bus, nullptr, item.c_str(), "/StatusNotifierItem",
                             "org.freedesktop.DBus.Properties", "Get", onPixmap, nullptr, "ss",
                             "org.kde.StatusNotifierItem", "IconPixmap");
  }
  return 0;
}

int onRegister(sd_bus_message* m, void*, sd_bus_error*) {
  const char* service = nullptr;
  sd_bus_message_read(m, "s", &service);
  item = sd_bus_message_get_sender(m);  // signals come from the unique name
  char rule[256];
  std::snprintf(rule, sizeof rule, "type='signal',sender='%s'", item.c_str());
  sd_bus_add_match(bus, nullptr, rule, onSignal, nullptr);
  sd_bus_call_method_async(bus, nullptr, item.c_str(), "/StatusNotifierItem",
                           "org.freedesktop.DBus.Properties", "Get", onPixmap, nullptr, "ss",
                           "org.kde.StatusNotifierItem", "IconPixmap");
  return sd_bus_reply_method_return(m, "");
}

int onHost(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

int getTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}

const sd_bus_vtable kWatcher[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", onRegister, 0),
    SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", onHost, 0),
    SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", getTrue, 0, 0),
    SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: panel-watcher COUNTS-FILE\n");
    return 2;
  }
  signal(SIGUSR1, [](int) { resetAsked = 1; });
  signal(SIGUSR2, [](int) { dumpAsked = 1; });
  signal(SIGTERM, [](int) { endAsked = 1; });
  if (sd_bus_open_user(&bus) < 0 ||
      sd_bus_add_object_vtable(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               kWatcher, nullptr) < 0 ||
      sd_bus_request_name(bus, "org.kde.StatusNotifierWatcher", 0) < 0) {
    std::fprintf(stderr, "panel-watcher: cannot take the watcher's name on the session bus\n");
    return 1;
  }
  while (!endAsked) {
    while (sd_bus_process(bus, nullptr) > 0) {
    }
    sd_bus_wait(bus, 100'000);
    if (resetAsked) {
      resetAsked = 0;
      counts = Counts{};
    }
    if (dumpAsked) {
      dumpAsked = 0;
      int most = 0;
      for (const auto& [second, n] : counts.perSecond) most = n > most ? n : most;
      if (FILE* out = std::fopen(argv[1], "a")) {
        std::fprintf(out, "%ld\t%d\t%zu\t%ld\t%ld\n", counts.signals, most, counts.perSecond.size(),
                     counts.sameNewIcons, counts.reads);
        std::fclose(out);
      }
    }
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
