// Profile text ("[Section]" lines followed by "key=value" lines) read as a stream of
// bytes, with no file in sight, so that it can be tested and fuzzed on plain strings.
//
// ProfileScanner pulls one line at a time from a ByteSource and classifies it. It keeps
// at most a bounded prefix of each line (kKeptLineBytes), so a line of any length, NUL
// bytes and binary junk cost bounded memory: a name longer than the prefix matches
// nothing and a value longer than it comes back cut. On top of the scanner sit the two
// operations the profile calls need: findProfileValue (the first section of the name,
// the first key of the name in it) and planProfileWrite, which describes a write as
// byte ranges of the old text to copy plus new text to put between them, so every line
// the write does not concern is kept byte for byte and a file can be rewritten
// streaming. applyProfileEdit carries such a plan out on a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How much of a line is looked at; a value comes back cut to about this length.
constexpr std::size_t kKeptLineBytes = 64 * 1024;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to capacity bytes into buffer; 0 at the end (a read error counts as the end).
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  std::size_t read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

enum class ProfileLineKind { Section, Key, Comment, Other };

struct ProfileLine {
  ProfileLineKind kind = ProfileLineKind::Other;
  std::uint64_t start = 0;  // offset of the line's first byte in the source
  std::uint64_t end = 0;    // offset just past the line, its line feed included
  bool hasLineFeed = false;
  bool hasCarriageReturn = false;  // the line ended in CR LF (or a lone CR at the end)
  bool byteOrderMark = false;      // the line is the first and starts with a UTF-8 BOM
  bool cut = false;                // the line is longer than the kept prefix
  // The kept bytes of the line without its BOM and line feed (CR included).
  std::string_view text;
  // Section or key name, blanks trimmed; valid until the next call of next().
  std::string_view name;
  bool nameCut = false;  // the name runs past the kept prefix and matches nothing
  std::string_view value;  // key lines only, blanks trimmed
};

class ProfileScanner {
 public:
  explicit ProfileScanner(ByteSource& source, std::size_t keptLineBytes = kKeptLineBytes);
  // The next line, false at the end of the source.
  bool next(ProfileLine& line);

 private:
  bool fill();
  void classify(ProfileLine& line, bool cut);

  ByteSource& source_;
  std::size_t keptLineBytes_;
  std::unique_ptr<char[]> chunk_;
  std::size_t chunkLength_ = 0;
  std::size_t chunkPosition_ = 0;
  std::uint64_t chunkOffset_ = 0;  // source offset of chunk_[0]
  bool sourceEnded_ = false;
  std::string kept_;  // the kept prefix of the current line
  bool closeBracketPastKept_ = false;
  bool equalsPastKept_ = false;
};

// ASCII letters compare without regard to case; every other byte must be equal.
bool profileNamesEqual(std::string_view a, std::string_view b);

// The value of key in the first section called section; nullopt when the section or
// the key is missing, "" for a key with nothing after its equals sign.
std::optional<std::string> findProfileValue(ByteSource& source, std::string_view section,
                                            std::string_view key,
                                            std::size_t keptLineBytes = kKeptLineBytes);

// A number as the profile reads it: leading blanks, one optional sign, decimal digits
// up to the first other byte; no digits give 0; beyond the int range it saturates.
int parseProfileInt(std::string_view text);

// A write described against the old text: pieces in order, each either a byte range of
// the old text to copy or new text.
struct ProfileEdit {
  struct Piece {
    std::uint64_t copyFrom = 0;
    std::uint64_t copyLength = 0;
    std::string text;  // used when copyLength is 0
  };
  std::vector<Piece> pieces;
  bool changed = false;  // false: the new text would equal the old one
};

// Which write: a value for a key (key and value given), the deletion of a key (value
// absent) or of a whole section (key absent).
struct ProfileChange {
  std::string_view section;
  std::optional<std::string_view> key;
  std::optional<std::string_view> value;
};

// Names and values that the file could not hold as one line of their kind: a line
// break anywhere, an empty section or key, "]" in a section name, "=" in a key, or a
// key or section name with blanks at an end (they would be trimmed away on reading).
bool isWritableProfileChange(const ProfileChange& change);

// Plans the change on the old text. A new key goes after the last key line of its
// section (right after the header when it has none); a new section goes at the end of
// the text, after a blank line when the text is not empty. A value replaces the first
// line of its key in the first section of the name; a key deletion removes every line
// of the key from that section; a section deletion removes every section of the name,
// from its header to the next header. New lines end like the text's first line does.
ProfileEdit planProfileWrite(ByteSource& oldText, const ProfileChange& change,
                             std::size_t keptLineBytes = kKeptLineBytes);

std::string applyProfileEdit(std::string_view oldText, const ProfileEdit& edit);

}  // namespace platform
