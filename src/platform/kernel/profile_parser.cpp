// Line scanning, lookup and write planning for profile text; see profile_parser.h.
#include "platform/kernel/profile_parser.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// Size of one read from the source. Lines may be longer than this or straddle two chunks; next()
// joins their parts in kept_.
constexpr std::size_t kChunkBytes = 16 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

std::string_view trimRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && isBlank(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string_view trim(std::string_view text) { return trimRight(trimLeft(text)); }

// Folds A to Z only, whatever the locale; bytes outside ASCII must match exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Returns 0 once the text is used up, which ProfileScanner::fill() takes as the end of the source.
std::size_t StringSource::read(char* buffer, std::size_t capacity) {
  const std::size_t n = std::min(capacity, text_.size() - position_);
  std::memcpy(buffer, text_.data() + position_, n);
  position_ += n;
  return n;
}

ProfileScanner::ProfileScanner(ByteSource& source, std::size_t keptLineBytes)
    : source_(source), keptLineBytes_(keptLineBytes), chunk_(new char[kChunkBytes]) {}

// May be called only when the current chunk is used up, since it overwrites it. The old length is
// added to chunkOffset_ before the read, so chunkOffset_ + chunkPosition_ stays the offset in the
// whole source, also at its end. After a read of 0 bytes the source is not asked again.
bool ProfileScanner::fill() {
  if (sourceEnded_) return false;
  chunkOffset_ += chunkLength_;
  chunkPosition_ = 0;
  chunkLength_ = source_.read(chunk_.get(), kChunkBytes);
  if (chunkLength_ == 0) sourceEnded_ = true;
  return chunkLength_ > 0;
}

// Delivers lines that join without gaps: each starts where the one before ended, line feed
// included. Only the kept prefix is stored, in kept_, which the next call clears; dropped bytes
// still count in the offsets.
bool ProfileScanner::next(ProfileLine& line) {
  // A text ending in a line feed has no empty line after it: "a\n" is one line.
  if (chunkPosition_ == chunkLength_ && !fill()) return false;
  line = ProfileLine{};
  line.start = chunkOffset_ + chunkPosition_;
  kept_.clear();
  closeBracketPastKept_ = false;
  equalsPastKept_ = false;
  // The first line may carry a byte order mark on top of the kept prefix.
  const std::size_t keep = keptLineBytes_ + (line.start == 0 ? kByteOrderMark.size() : 0);
  // The last byte before the line feed, noted even when it is dropped. It outlives a refill, so a
  // CR ending one chunk with its LF opening the next still counts as a CR LF ending.
  char last = 0;
  for (;;) {
    if (chunkPosition_ == chunkLength_ && !fill()) break;
    const char* begin = chunk_.get() + chunkPosition_;
    const std::size_t available = chunkLength_ - chunkPosition_;
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t take = feed ? static_cast<std::size_t>(feed - begin) : available;
    if (take > 0) {
      const std::size_t room = keep > kept_.size() ? keep - kept_.size() : 0;
      const std::size_t kept = std::min(room, take);
      kept_.append(begin, kept);
      // With 4 bytes kept of "[abcdef]", kept_ holds "[abc" and the closing bracket is only
      // remembered as a flag, enough to know that a section starts here.
      if (kept < take) {
        // Only two facts about the dropped bytes matter for classifying the line.
        line.cut = true;
        closeBracketPastKept_ |= std::memchr(begin + kept, ']', take - kept) != nullptr;
        equalsPastKept_ |= std::memchr(begin + kept, '=', take - kept) != nullptr;
      }
      last = begin[take - 1];
    }
    chunkPosition_ += take;
    if (feed) {
      ++chunkPosition_;
      line.hasLineFeed = true;
      break;
    }
  }
  line.end = chunkOffset_ + chunkPosition_;
  line.hasCarriageReturn = last == '\r';
  classify(line, line.cut);
  return true;
}

// Sets the kind, name and value from the kept bytes. A blank line, an unclosed "[abc" and a line
// like "=x" keep the kind that ProfileLine{} gave them, so lookups and edits pass over them.
void ProfileScanner::classify(ProfileLine& line, bool cut) {
  std::string_view text = kept_;
  if (line.start == 0 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.byteOrderMark = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  line.text = text;
  // Runs after line.text is set, so line.text still has its CR; planProfileWrite compares with it.
  // In a cut line the last kept byte is not the line's end, so a CR there stays.
  if (!cut && !text.empty() && text.back() == '\r') text.remove_suffix(1);
  text = trimLeft(text);
  if (text.empty()) return;
  const char first = text.front();
  if (first == ';' || first == '#') {
    line.kind = ProfileLineKind::Comment;
    return;
  }
  if (first == '[') {
    // The first bracket closes the name and the rest of the line is ignored: "[ a ] x" names
    // section "a".
    const std::size_t close = text.find(']');
    if (close != std::string_view::npos) {
      line.kind = ProfileLineKind::Section;
      line.name = trim(text.substr(1, close - 1));
    } else if (cut && closeBracketPastKept_) {
      line.kind = ProfileLineKind::Section;
      // The name is not known in full, so it must match nothing, yet the line still ends the
      // section before it.
      line.nameCut = true;
    }
    return;
  }
  // The first equals sign divides the line: "a=b=c" is key "a" with value "b=c".
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    if (cut && equalsPastKept_) {
      line.kind = ProfileLineKind::Key;
      line.nameCut = true;
    }
    return;
  }
  const std::string_view name = trimRight(text.substr(0, equals));
  if (name.empty()) return;
  line.kind = ProfileLineKind::Key;
  line.name = name;
  // A cut value keeps its trailing blanks: they are inside the value, not at its end.
  line.value = trimLeft(text.substr(equals + 1));
  if (!cut) line.value = trimRight(line.value);
}

bool profileNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// Stops reading at the answer: the first matching key in the first matching section wins, and
// duplicates after it are not seen.
std::optional<std::string> findProfileValue(ByteSource& source, std::string_view section,
                                            std::string_view key, std::size_t keptLineBytes) {
  ProfileScanner scanner(source, keptLineBytes);
  ProfileLine line;
  bool inSection = false;
  while (scanner.next(line)) {
    if (line.kind == ProfileLineKind::Section) {
      if (inSection) return std::nullopt;  // later sections of the same name are not read
      inSection = !line.nameCut && profileNamesEqual(line.name, section);
    } else if (inSection && line.kind == ProfileLineKind::Key && !line.nameCut &&
               profileNamesEqual(line.name, key)) {
      return std::string(line.value);
    }
  }
  return std::nullopt;
}

// Reads blanks, an optional sign and digits, and stops at the first other character: "-12abc"
// gives -12, text without digits gives 0. Values out of range are clamped to INT_MIN or INT_MAX.
int parseProfileInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (isBlank(text[i]) || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a negative number, whose range reaches INT_MIN.
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 - (text[i] - '0');
    // Checked at every digit, so value cannot run far enough to overflow long long.
    if (value < INT_MIN) return negative ? INT_MIN : INT_MAX;
  }
  // 2147483648 gets past the check in the loop, being exactly INT_MIN when negated, and is clamped
  // here.
  if (!negative) return value < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-value);
  return static_cast<int>(value);
}

// Refuses names that the scanner would not read back as the same name. Section "a]b" would come
// back as "a", and key "a=b" as key "a". planProfileWrite does not check this itself, so its
// callers ask here first.
bool isWritableProfileChange(const ProfileChange& change) {
  auto holdsLineBreak = [](std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
  };
  // Blanks at either end would be trimmed on reading, so the name would never be found again.
  auto isCleanName = [&](std::string_view s) {
    return !s.empty() && !holdsLineBreak(s) && !isBlank(s.front()) && !isBlank(s.back()) &&
           s.find('\0') == std::string_view::npos;
  };
  if (!isCleanName(change.section) || change.section.find(']') != std::string_view::npos) {
    return false;
  }
  if (change.key) {
    const std::string_view key = *change.key;
    if (!isCleanName(key) || key.find('=') != std::string_view::npos) return false;
    // Such a line would be classified as a comment or a section, not as a key.
    if (key.front() == ';' || key.front() == '#' || key.front() == '[') return false;
  }
  if (change.value && holdsLineBreak(*change.value)) return false;
  return true;
}

namespace {

// Puts text in place of the old bytes from start up to, but not including, end. Equal offsets
// insert; empty text deletes.
struct Replacement {
  std::uint64_t start;
  std::uint64_t end;
  std::string text;
};

// Where a line's own bytes begin: a byte order mark in front of it is left in place.
std::uint64_t contentStart(const ProfileLine& line) {
  return line.start + (line.byteOrderMark ? kByteOrderMark.size() : 0);
}

}  // namespace

// One pass over the old text collects replacements, which are then turned into copy and text
// pieces. No key means the deletion of every section of that name; a key without a value deletes
// all its lines in the first such section; otherwise the key's first line there is replaced or a
// new one added.
ProfileEdit planProfileWrite(ByteSource& oldText, const ProfileChange& change,
                             std::size_t keptLineBytes) {
  const bool deleteSection = !change.key;
  const bool deleteKey = change.key && !change.value;

  std::string lineEnd;
  std::uint64_t textEnd = 0;
  bool lastLineHasFeed = true;
  bool lastLineHasCarriageReturn = false;

  bool sectionFound = false;
  bool inSection = false;        // inside the first section of the name
  bool inDeletedSection = false;  // inside any section of the name (section deletion)
  std::uint64_t deletedSectionStart = 0;
  std::uint64_t insertAt = 0;
  bool insertNeedsLineEnd = false;
  bool insertAfterCarriageReturn = false;
  std::optional<ProfileLine> keyLine;  // the first line of the key, for a replacement
  std::string keyLineText;             // its bytes, when wholly kept
  std::vector<Replacement> replacements;

  ProfileScanner scanner(oldText, keptLineBytes);
  ProfileLine line;
  while (scanner.next(line)) {
    textEnd = line.end;
    lastLineHasFeed = line.hasLineFeed;
    lastLineHasCarriageReturn = line.hasCarriageReturn;
    // The first line feed decides the line ending for added lines, so a CR LF file stays one.
    if (lineEnd.empty() && line.hasLineFeed) lineEnd = line.hasCarriageReturn ? "\r\n" : "\n";

    if (line.kind == ProfileLineKind::Section) {
      const bool matches = !line.nameCut && profileNamesEqual(line.name, change.section);
      if (deleteSection) {
        // Neighbouring sections of the same name go as one range, closed only by a differing
        // header or the end of the text.
        if (inDeletedSection && !matches) {
          replacements.push_back({deletedSectionStart, line.start, {}});
          inDeletedSection = false;
        } else if (!inDeletedSection && matches) {
          inDeletedSection = true;
          deletedSectionStart = contentStart(line);
        }
        continue;
      }
      inSection = matches && !sectionFound;
      if (inSection) {
        sectionFound = true;
        insertAt = line.end;
        insertNeedsLineEnd = !line.hasLineFeed;
        insertAfterCarriageReturn = line.hasCarriageReturn;
      }
      continue;
    }
    if (!inSection || line.kind != ProfileLineKind::Key) continue;
    // Moves past each key line, even one with a cut name, so a new key lands after the section's
    // last key and before any blank lines or comments that trail it.
    insertAt = line.end;
    insertNeedsLineEnd = !line.hasLineFeed;
    insertAfterCarriageReturn = line.hasCarriageReturn;
    if (line.nameCut || !profileNamesEqual(line.name, *change.key)) continue;
    if (deleteKey) {
      replacements.push_back({contentStart(line), line.end, {}});
    } else if (!keyLine) {
      keyLine = line;
      // Copied now because next() reuses the buffer behind the line's text. A cut line is left
      // empty and is always rewritten.
      keyLineText = line.cut ? std::string() : std::string(line.text);
    }
  }
  if (inDeletedSection) replacements.push_back({deletedSectionStart, textEnd, {}});
  if (lineEnd.empty()) lineEnd = "\n";
  // Ends a last line that has no line feed; a CR already there only lacks its LF.
  auto closing = [&](bool endsInCarriageReturn) {
    return endsInCarriageReturn ? std::string("\n") : lineEnd;
  };

  ProfileEdit edit;
  if (!deleteSection && !deleteKey) {
    const std::string keyValue = std::string(*change.key) + "=" + std::string(*change.value);
    if (keyLine) {
      std::string replaced = keyValue;
      if (keyLine->hasCarriageReturn && keyLine->hasLineFeed) replaced += "\r\n";
      else if (keyLine->hasLineFeed) replaced += "\n";
      else replaced += lineEnd;
      // An identical line plans no change, which spares the file a rewrite. The comparison is by
      // bytes: "k = v" differs from "k=v", and so does a last line lacking its line feed.
      const bool same = !keyLine->cut && keyLineText + (keyLine->hasLineFeed ? "\n" : "") == replaced;
      if (!same) replacements.push_back({contentStart(*keyLine), keyLine->end, replaced});
    } else if (sectionFound) {
      // Adding c=2 to "[s]\nb=1" inserts "\nc=2\n" at offset 7, since the last key line had no
      // line feed.
      replacements.push_back(
          {insertAt, insertAt,
           (insertNeedsLineEnd ? closing(insertAfterCarriageReturn) : "") + keyValue + lineEnd});
    } else {
      std::string text;
      // The extra line end leaves a blank line before the new section; an empty text gets none.
      if (textEnd > 0) text = (lastLineHasFeed ? "" : closing(lastLineHasCarriageReturn)) + lineEnd;
      text += "[" + std::string(change.section) + "]" + lineEnd + keyValue + lineEnd;
      replacements.push_back({textEnd, textEnd, text});
    }
  }

  // The loop below walks the old text forwards, so it needs ascending starts.
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
  edit.changed = !replacements.empty();
  std::uint64_t position = 0;
  for (Replacement& r : replacements) {
    // Replacing bytes 4 to 8 of a 20-byte text gives a copy of 0 to 4, the new text, then a copy
    // of 8 to 20. Empty pieces are left out, because a copyLength of 0 is what marks a text piece.
    if (r.start > position) edit.pieces.push_back({position, r.start - position, {}});
    if (!r.text.empty()) edit.pieces.push_back({0, 0, std::move(r.text)});
    position = std::max(position, r.end);
  }
  if (textEnd > position) edit.pieces.push_back({position, textEnd - position, {}});
  return edit;
}

// Must be given the very text the edit was planned on, as the pieces hold offsets into it.
std::string applyProfileEdit(std::string_view oldText, const ProfileEdit& edit) {
  std::string result;
  for (const ProfileEdit::Piece& piece : edit.pieces) {
    if (piece.copyLength > 0) {
      // substr throws for a start past the end; a length past the end it merely shortens.
      if (piece.copyFrom >= oldText.size()) continue;
      result.append(oldText.substr(piece.copyFrom, piece.copyLength));
    } else {
      result += piece.text;
    }
  }
  return result;
}

}  // namespace platform
