/*
 * Turns the bytes of file names into text for display and for sorting. Both walks decode with
 * characterLength, which gives 0 for a byte that starts no valid character; the caller then puts
 * U+FFFD and moves on by one byte, so decoding picks up again at the next good character.
 * sortNames compares folded text but hands back the original bytes, which are still needed to open
 * the files.
 */
#include "platform/commdlg/shown_names.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The length of the valid UTF-8 character at text[i], 0 when none starts there.
std::size_t characterLength(const std::string& text, std::size_t i, char32_t* out) {
  auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    *out = byte;
    return 1;
  }
  // Bytes 0x80 to 0xC1 and from 0xF5 up cannot lead a character, so they leave extra at 0.
  std::size_t extra = byte >= 0xC2 && byte < 0xE0   ? 1
                      : byte >= 0xE0 && byte < 0xF0 ? 2
                      : byte >= 0xF0 && byte < 0xF5 ? 3
                                                    : 0;
  if (extra == 0) return 0;
  // The mask keeps the lead byte's payload bits: for C3 A9, extra is 1, the mask 0x1F leaves 3,
  // and the loop makes 3 * 64 + 0x29 = 0xE9.
  char32_t c = byte & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    if (i + k >= text.size()) return 0;
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are no characters.
  if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  *out = c;
  return extra + 1;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// The user's collation, made once; the C locale when the environment names none that
// is installed.
locale_t userLocale() {
  // Created on first use, then shared by later sorts and not freed.
  static locale_t locale = [] {
    locale_t made = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return made != static_cast<locale_t>(0)
               ? made
               : newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return locale;
}

std::string foldedShownName(const std::string& bytes, locale_t locale) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    std::size_t n = characterLength(bytes, i, &c);
    if (n == 0) {
      c = kReplacement;
      n = 1;
    }
    appendUtf8(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)));
    i += n;
  }
  return out;
}

}  // namespace

std::string shownName(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    std::size_t n = characterLength(bytes, i, &c);
    if (n == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      appendUtf8(out, kReplacement);
      // A broken byte is stepped over alone, while a control character from 0x80 to 0x9F takes
      // both its bytes and gives one mark.
      i += n == 0 ? 1 : n;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

void sortNames(std::vector<std::string>& names) {
  locale_t locale = userLocale();
  struct Keyed {
    std::string key;
    std::string name;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  // Braced initialisers run left to right, so the key is built before the name is moved away.
  for (std::string& name : names) keyed.push_back({foldedShownName(name, locale), std::move(name)});
  std::sort(keyed.begin(), keyed.end(), [locale](const Keyed& a, const Keyed& b) {
    int order = strcoll_l(a.key.c_str(), b.key.c_str(), locale);
    // Names whose keys collate equal, such as "A" and "a", fall back to byte order, which puts "A"
    // first.
    return order != 0 ? order < 0 : a.name < b.name;
  });
  names.clear();
  for (Keyed& k : keyed) names.push_back(std::move(k.name));
}

bool storableInProfile(const std::string& path) {
  return path.find_first_of("\r\n") == std::string::npos;
}

}  // namespace platform
