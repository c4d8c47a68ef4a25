// Titles of any window. _NET_WM_NAME (UTF-8) wins over WM_NAME, which may be STRING
// (Latin-1), COMPOUND_TEXT or UTF8_STRING; Xlib converts the latter to UTF-8. Our own
// windows get both. Another program's window gets the ones it uses (x11_title_record.cpp),
// and its titles are read from the entry kept in x11_window_cache.cpp.
#include "platform/backend/x11/x11_titles.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {
namespace {

// Length of the well-formed UTF-8 sequence at text[0], 0 when it is ill-formed.
std::size_t sequenceLength(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points above U+10FFFF.
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (lead == 0xED && byte(1) > 0x9F) return 0;
  if (lead == 0xF0 && byte(1) < 0x90) return 0;
  if (lead == 0xF4 && byte(1) > 0x8F) return 0;
  return length;
}

std::string latin1ToUtf8(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The text as ISO 8859-1 when every character is in it: then WM_NAME is the STRING
// Xlib's own conversion would make, written without loading Xlib's locale converters,
// which cost a millisecond and their tables at start.
bool asLatin1String(std::string_view utf8, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out->push_back(static_cast<char>(lead));
      i += 1;
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      out->push_back(static_cast<char>(((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F)));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string sanitizeTitle(std::string_view bytes, std::size_t maxBytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::size_t end = bytes.find('\0');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  std::string out;
  while (!bytes.empty()) {
    std::size_t length = sequenceLength(bytes);
    std::string_view piece = length == 0 ? kReplacement : bytes.substr(0, length);
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    bytes.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

std::string X11Backend::decodeTitle(const std::optional<RawProperty>& property) const {
  if (!property || property->format != 8) return {};
  const std::string& bytes = property->bytes;
  if (property->type == atoms_.utf8String) return sanitizeTitle(bytes);
  if (property->type == XA_STRING) return sanitizeTitle(latin1ToUtf8(bytes));
  if (property->type == atoms_.compoundText) {
    XTextProperty text{};
    text.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    text.encoding = property->type;
    text.format = 8;
    text.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    std::string out;
    if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) >= Success &&
        list != nullptr) {
      for (int i = 0; i < count; ++i) out += list[i];
      XFreeStringList(list);
      return sanitizeTitle(out);
    }
  }
  return sanitizeTitle(bytes);
}

const std::string& X11Backend::currentTitle(const ForeignWindow& window) const {
  bool net = window.title.netWmName && window.title.netWmName->type == atoms_.utf8String;
  if (window.decorated) {
    // Follow whichever of the two the window itself changed since our write: a client
    // that only knows WM_NAME leaves our _NET_WM_NAME behind.
    if (net && window.netText != window.written) return window.netText;
    if (window.title.wmName && window.wmText != window.written) return window.wmText;
  }
  return net ? window.netText : window.wmText;
}

std::string X11Backend::title(NativeWindow native) {
  std::string out;
  readTitle(native, out);
  return out;
}

void X11Backend::readTitle(NativeWindow native, std::string& out) {
  out.clear();
  if (native == 0 || native > 0xFFFFFFFFu) return;
  if (const OwnWindow* window = own(native)) {
    out = window->title;
    return;
  }
  catchUpEvents();
  if (const ForeignWindow* window = knownTitle(static_cast<Window>(native)))
    out = currentTitle(*window);
}

RawProperty X11Backend::wmNameFor(const std::string& text) {
  if (std::string latin1; asLatin1String(text, &latin1)) return RawProperty{XA_STRING, 8, latin1};
  std::string copy = text;
  char* list[] = {copy.data()};
  XTextProperty property{};
  // Outside a UTF-8 locale Xlib drops what its compound text cannot hold (it says how
  // many); WM_NAME then carries the UTF-8 itself, which current managers read.
  int unconverted = Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &property);
  RawProperty out{atoms_.utf8String, 8, text};
  if (unconverted == Success && property.value != nullptr && property.format == 8)
    out = RawProperty{property.encoding, 8,
                      std::string(reinterpret_cast<const char*>(property.value), property.nitems)};
  if (property.value != nullptr) XFree(property.value);
  return out;
}

void X11Backend::setTitle(NativeWindow native, const std::string& title) {
  Window window = static_cast<Window>(native);
  if (window == None || native > 0xFFFFFFFFu) return;
  std::string text = sanitizeTitle(title);
  if (OwnWindow* record = own(native)) {
    // The caption is rewritten only when the text changes.
    if (record->titled && record->title == text) return;
    record->titled = true;
    record->title = text;
    writeRawProperty(display_, window, atoms_.netWmName, RawProperty{atoms_.utf8String, 8, text});
    writeRawProperty(display_, window, XA_WM_NAME, wmNameFor(text));
    flush();
    return;
  }
  catchUpEvents();
  if (knownTitle(window) == nullptr) return;
  writeTitle(window, foreign_.at(window), text);
}

}  // namespace platform
