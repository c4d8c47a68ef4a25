/*
 * Lists the paths whose modification times stand for the font configuration, then turns such a
 * list into fields that can be compared for equality. fontConfigPlaces reads only the environment
 * and leaves the disk alone, while fontConfigStamp calls stat on each place again at every call,
 * so a caller can keep one list and still notice later changes. Fields follow the order of the
 * places, since stamps are compared position by position.
 */
#include "platform/gdi/font_config_stamp.h"

#include <sys/stat.h>

#include <cstdlib>

namespace platform {
namespace {

// An XDG base directory: the variable when it holds an absolute path (a relative one is
// to be ignored), else HOME plus the fallback; empty when neither is usable.
std::string baseDirectory(const char* variable, const std::string& home, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return home.empty() ? std::string() : home + fallback;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::vector<std::string> fontConfigPlaces() {
  std::vector<std::string> places = {"/etc/fonts/fonts.conf", "/etc/fonts/conf.d",
                                     "/var/cache/fontconfig"};
  const char* homeValue = std::getenv("HOME");
  // An unset or relative HOME becomes empty, which drops the per-user places below unless an
  // absolute XDG variable gives a base of its own.
  std::string home = homeValue != nullptr && homeValue[0] == '/' ? homeValue : "";
  if (std::string config = baseDirectory("XDG_CONFIG_HOME", home, "/.config"); !config.empty()) {
    places.push_back(config + "/fontconfig");
    places.push_back(config + "/fontconfig/conf.d");
    places.push_back(config + "/fontconfig/fonts.conf");
  }
  if (!home.empty()) {
    places.push_back(home + "/.fonts.conf");
    places.push_back(home + "/.fonts");
    places.push_back(home + "/.fontconfig");  // the older per-user cache directory
  }
  if (std::string data = baseDirectory("XDG_DATA_HOME", home, "/.local/share"); !data.empty()) {
    places.push_back(data + "/fonts");
  }
  if (std::string cache = baseDirectory("XDG_CACHE_HOME", home, "/.cache"); !cache.empty()) {
    places.push_back(cache + "/fontconfig");
  }
  // A configuration named by the environment is watched like the system's.
  if (std::string file = environmentValue("FONTCONFIG_FILE"); file.starts_with('/')) {
    places.push_back(file);
  }
  std::string path = environmentValue("FONTCONFIG_PATH");
  // Empty and relative elements are skipped: "/a::b:/c" is cut into "/a", "", "b" and "/c", and
  // only /a and /c add their three places. After the last element start lies past the size, which
  // ends the loop.
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (std::string directory = path.substr(start, end - start); directory.starts_with('/')) {
      places.push_back(directory);
      places.push_back(directory + "/conf.d");
      places.push_back(directory + "/fonts.conf");
    }
    start = end + 1;
  }
  return places;
}

std::vector<std::string> fontConfigStamp(const std::vector<std::string>& places) {
  std::vector<std::string> stamp;
  stamp.reserve(places.size() + 3);
  for (const std::string& place : places) {
    struct stat status {};
    if (stat(place.c_str(), &status) != 0) {
      // Any failure of stat counts as missing. The field still takes its position, so later fields
      // do not shift.
      stamp.push_back("missing");
    } else {
      long long nanoseconds = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL +
                              status.st_mtim.tv_nsec;
      stamp.push_back(place + "=" + std::to_string(nanoseconds));
    }
  }
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
    // A variable set to nothing still adds "NAME=", so it differs from an unset one.
    if (const char* value = std::getenv(name); value != nullptr) {
      stamp.push_back(std::string(name) + "=" + value);
    }
  }
  return stamp;
}

}  // namespace platform
