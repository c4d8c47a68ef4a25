// Titles of any window. _NET_WM_NAME (UTF-8) wins over WM_NAME, which may be STRING
// (Latin-1), COMPOUND_TEXT or UTF8_STRING; Xlib converts the latter to UTF-8. A write
// sets both, so pagers and old clients read the same text.
#include "platform/backend/x11/x11_titles.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_error_trap.h"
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

std::string X11Backend::title(NativeWindow native) {
  Window window = static_cast<Window>(native);
  if (window == None || native > 0xFFFFFFFFu) return {};
  if (auto name = readByteProperty(display_, window, atoms_.netWmName, atoms_.utf8String))
    return sanitizeTitle(*name);

  XTextProperty property{};
  Status got;
  {
    ErrorTrap trap(display_);
    got = XGetWMName(display_, window, &property);
    if (trap.failed()) got = 0;
  }
  if (got == 0 || property.value == nullptr) return {};
  std::string text;
  char** list = nullptr;
  int count = 0;
  if (property.format == 8 && property.encoding == atoms_.utf8String) {
    text.assign(reinterpret_cast<const char*>(property.value), property.nitems);
  } else if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success &&
             list != nullptr) {
    for (int i = 0; i < count; ++i) text += list[i];
    XFreeStringList(list);
  } else if (property.format == 8 && property.encoding == XA_STRING) {
    text = latin1ToUtf8({reinterpret_cast<const char*>(property.value), property.nitems});
  } else if (property.format == 8) {
    text.assign(reinterpret_cast<const char*>(property.value), property.nitems);
  }
  XFree(property.value);
  return sanitizeTitle(text);
}

void X11Backend::setTitle(NativeWindow native, const std::string& title) {
  Window window = static_cast<Window>(native);
  if (window == None || native > 0xFFFFFFFFu) return;
  std::string text = sanitizeTitle(title);
  ErrorTrap trap(display_);
  XChangeProperty(display_, window, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  char* list[] = {text.data()};
  XTextProperty property{};
  // Outside a UTF-8 locale Xlib drops what its compound text cannot hold (it says how
  // many); WM_NAME then carries the UTF-8 itself, which current managers read.
  int unconverted =
      Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &property);
  if (unconverted == Success) {
    XSetWMName(display_, window, &property);
  } else {
    XChangeProperty(display_, window, XA_WM_NAME, atoms_.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
  }
  if (property.value != nullptr) XFree(property.value);
  XFlush(display_);
}

}  // namespace platform
