// Font matches kept across starts, so that a start whose fonts and font configuration
// are unchanged never loads fontconfig (whose configuration parse is most of the cost of
// the first text drawn).
//
// The file ($XDG_CACHE_HOME/horlogix/font-matches) is text: a first line with the format
// and the stamp of the font configuration it was written under, then one line per
// request: family as asked, weight, italic, file, face index, matched family, the file's
// size and mtime in nanoseconds. Fields are tab-separated, with backslash, tab, newline
// and other control bytes escaped. A file that is not exactly that (truncated, binary,
// over kMaxFileSize) counts as empty and is replaced at the next store. Stores write a
// temporary next to the file and rename it over, so a reader never sees half a file;
// a store that fails changes nothing and costs only a match at the next start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/font_match.h"

namespace platform {

class FontMatchCache {
 public:
  static constexpr std::size_t kMaxFileSize = 64 * 1024;

  // Reads `file` now; the stamp is that of `places` (see font_config_stamp.h). An empty
  // `file` is a cache that never hits and stores nothing.
  FontMatchCache(std::string file, std::vector<std::string> places);

  // $XDG_CACHE_HOME/horlogix/font-matches, else $HOME/.cache/horlogix/font-matches; empty
  // when neither variable holds an absolute path.
  static std::string defaultFile();

  // The stored match for `key`, when the configuration's stamp is still the one it was
  // stored under and its file is still a regular file of the stored size and mtime.
  std::optional<FontMatch> find(const FontMatchKey& key) const;

  // Remembers `match` for `key` and rewrites the file. Entries stored under an older
  // stamp are dropped; the oldest go when the file would outgrow kMaxFileSize.
  void store(const FontMatchKey& key, const FontMatch& match);

 private:
  struct Entry {
    FontMatchKey key;
    FontMatch match;
    long long size = 0;
    long long mtime = 0;  // nanoseconds
  };

  void read();
  std::string serialized() const;
  bool write(const std::string& text) const;

  std::string file_;
  std::vector<std::string> places_;
  std::vector<std::string> stamp_;
  std::vector<Entry> entries_;
};

}  // namespace platform
