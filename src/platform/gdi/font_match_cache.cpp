/*
 * Keeps font matches in a small text file: a header line with the format name and the
 * configuration stamp, then one line of tab-separated fields per match. The constructor takes the
 * stamp and loads the file, which is accepted only as a whole: one bad line or a differing stamp
 * leaves the cache empty. find checks the font file on disk again before it answers. store updates
 * the entries in memory and rewrites the whole file through a temporary one and a rename. An empty
 * file name turns both loading and storing off.
 */
#include "platform/gdi/font_match_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/gdi/font_config_stamp.h"

namespace platform {
namespace {

constexpr std::string_view kFormat = "horlogix-font-matches/1";
// Must equal the number of fields serialized() writes per entry, or read() refuses the cache's own
// file.
constexpr std::size_t kEntryFields = 8;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Leaves no raw tab, newline or other control byte in a field, so read() can split on tabs and
// newlines before it unescapes. Byte 0x1B becomes \x1b; bytes from 0x80 up pass unchanged.
std::string escaped(std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (isControl(byte)) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Upper-case digits give -1 too, because escaped() writes only lower-case ones.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The inverse of escaped(); false on an escape it never writes.
bool unescaped(std::string_view field, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      *out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': *out += '\\'; break;
      case 't': *out += '\t'; break;
      case 'n': *out += '\n'; break;
      case 'x': {
        // Here i stands on the 'x', so both digits must lie inside the field: "\x1b" has size 4
        // and passes with i + 2 = 3, while "\x1" has size 3 and fails.
        if (i + 2 >= field.size()) return false;
        int high = hexDigit(field[i + 1]);
        int low = hexDigit(field[i + 2]);
        if (high < 0 || low < 0) return false;
        *out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

// The parts are views into `text`, which must outlive them. There is at least one part even for
// empty text, so callers may use element 0 unchecked; "a", two tabs and "b" give three parts, the
// middle one empty.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// The whole text must be the number: "12x", " 12" and a value too large for Number all fail.
template <typename Number>
bool parsedNumber(std::string_view text, Number* out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return error == std::errc() && end == text.data() + text.size();
}

long long mtimeOf(const struct stat& status) {
  return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
}

// The file's size and mtime when it is a regular file (after links); false otherwise.
bool regularFileStatus(const std::string& path, long long* size, long long* mtime) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *size = static_cast<long long>(status.st_size);
  *mtime = mtimeOf(status);
  return true;
}

// The whole file when it is a regular file of ours of at most `limit` bytes; nullopt
// otherwise. O_NONBLOCK: a FIFO planted in its place must not hang the start. Ours: in a
// cache directory others can write to, a file of theirs could name any font to open.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      static_cast<unsigned long long>(status.st_size) <= limit) {
    // One byte more than the limit, so that a file that has grown fills it and is refused instead
    // of being silently cut.
    std::string buffer(limit + 1, '\0');
    std::size_t used = 0;
    while (used < buffer.size()) {
      ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      used += static_cast<std::size_t>(got);
    }
    if (used <= limit) {  // it may have grown since fstat
      buffer.resize(used);
      text = std::move(buffer);
    }
  }
  close(fd);
  return text;
}

// Creates the missing directories of `directory` (absolute), each with mode 0700.
bool makeDirectories(const std::string& directory) {
  // The search starts after the root slash: "/a/b" gives "/a", then find returns npos and the
  // prefix is the whole path, after which the loop ends.
  for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    std::string prefix = directory.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // mkdir reports EEXIST for a plain file as well, so the result is checked to be a directory.
  struct stat status {};
  return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// One write may take only part of the text; what was taken is cut off the front and the rest tried
// again.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

FontMatchCache::FontMatchCache(std::string file, std::vector<std::string> places)
    : file_(std::move(file)), places_(std::move(places)) {
  if (file_.empty()) return;
  // The stamp has to be taken before read(), which compares the file's header with it.
  stamp_ = fontConfigStamp(places_);
  read();
}

std::string FontMatchCache::defaultFile() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/horlogix/font-matches";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/horlogix/font-matches";
  return {};
}

void FontMatchCache::read() {
  std::optional<std::string> text = readSmallFile(file_, kMaxFileSize);
  // The last line ends in a newline too, so a file without one is incomplete. It is removed before
  // the split, which would otherwise yield an empty last line that fails the field count.
  if (!text || text->empty() || text->back() != '\n') return;
  for (char c : *text) {
    if (c != '\t' && c != '\n' && isControl(static_cast<unsigned char>(c))) return;
  }
  std::vector<std::string_view> lines = split(std::string_view(*text).substr(0, text->size() - 1), '\n');

  std::vector<std::string_view> header = split(lines[0], '\t');
  // The size check also keeps stamp_[i - 1] below in range.
  if (header[0] != kFormat || header.size() != stamp_.size() + 1) return;
  for (std::size_t i = 1; i < header.size(); ++i) {
    std::string field;
    if (!unescaped(header[i], &field)) return;
    if (field != stamp_[i - 1]) return;  // written under another configuration: all stale
  }

  // Collected apart from entries_, so that a bad line further down leaves no half-loaded cache.
  std::vector<Entry> entries;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    std::vector<std::string_view> fields = split(lines[n], '\t');
    if (fields.size() != kEntryFields) return;
    Entry entry;
    int italic = 0;
    if (!unescaped(fields[0], &entry.key.family) || !parsedNumber(fields[1], &entry.key.weight) ||
        !parsedNumber(fields[2], &italic) || !unescaped(fields[3], &entry.match.file) ||
        !parsedNumber(fields[4], &entry.match.index) || !unescaped(fields[5], &entry.match.family) ||
        !parsedNumber(fields[6], &entry.size) || !parsedNumber(fields[7], &entry.mtime)) {
      return;
    }
    if (entry.key.weight < 1 || entry.key.weight > 1000 || (italic != 0 && italic != 1) ||
        !entry.match.file.starts_with('/') || entry.match.index < 0 || entry.size < 0) {
      return;
    }
    entry.key.italic = italic == 1;
    entries.push_back(std::move(entry));
  }
  entries_ = std::move(entries);
}

std::optional<FontMatch> FontMatchCache::find(const FontMatchKey& key) const {
  // Newest first, so the last line wins if the file holds a key twice. When that entry's font file
  // has changed size or mtime, the search stops as a miss, and the store() that follows a new
  // match replaces the entry.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (!(entry->key == key)) continue;
    long long size = 0;
    long long mtime = 0;
    if (!regularFileStatus(entry->match.file, &size, &mtime) || size != entry->size ||
        mtime != entry->mtime) {
      return std::nullopt;
    }
    return entry->match;
  }
  return std::nullopt;
}

void FontMatchCache::store(const FontMatchKey& key, const FontMatch& match) {
  if (file_.empty()) return;
  // Matching may itself have changed a stamped place (fontconfig writing its own cache);
  // the entry belongs to the configuration as it is now.
  if (std::vector<std::string> now = fontConfigStamp(places_); now != stamp_) {
    stamp_ = std::move(now);
    // These were matched under the old stamp; written out under the new one they would pass as
    // current.
    entries_.clear();
  }
  // Keeps a key at most once and moves it to the end, the place of the newest.
  std::erase_if(entries_, [&](const Entry& entry) { return entry.key == key; });
  Entry entry{key, match};
  if (!match.file.starts_with('/') || !regularFileStatus(match.file, &entry.size, &entry.mtime)) {
    return;
  }
  entries_.push_back(std::move(entry));
  std::string text = serialized();
  // Drops the oldest entries from the front until the text fits. A single entry that is still too
  // large stays in memory but is not written, as read() would refuse the file.
  while (text.size() > kMaxFileSize && entries_.size() > 1) {
    entries_.erase(entries_.begin());
    text = serialized();
  }
  if (text.size() <= kMaxFileSize) write(text);
}

// The order of the fields here is the one read() takes them in by index; change both together.
std::string FontMatchCache::serialized() const {
  std::string text(kFormat);
  for (const std::string& field : stamp_) text += '\t' + escaped(field);
  text += '\n';
  for (const Entry& entry : entries_) {
    text += escaped(entry.key.family) + '\t' + std::to_string(entry.key.weight) + '\t' +
            (entry.key.italic ? "1" : "0") + '\t' + escaped(entry.match.file) + '\t' +
            std::to_string(entry.match.index) + '\t' + escaped(entry.match.family) + '\t' +
            std::to_string(entry.size) + '\t' + std::to_string(entry.mtime) + '\n';
  }
  return text;
}

// The new text is completed beside the old file and then renamed over it, so a reader opens either
// the old content or the new, and a failed write leaves the old file in place.
bool FontMatchCache::write(const std::string& text) const {
  std::size_t slash = file_.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  std::string directory = file_.substr(0, slash);
  if (!makeDirectories(directory)) return false;
  std::string temporary = file_ + ".XXXXXX";
  // mkostemp puts the chosen name into the string itself, which rename and unlink then use.
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = writeAll(fd, text);
  // close stands first so that it runs even after a failed write; the other way round, && would
  // skip it and leak the descriptor.
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), file_.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
