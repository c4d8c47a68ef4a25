// CreateFont, GetStockObject and DeleteObject over one fixed table of GDI objects.
// CreateFont runs once a second with the same arguments, so it only fills a record and
// looks the realized font up in the cache; the table never grows.
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/handle_table.h"

namespace platform {
namespace {

struct GdiObject {
  GdiObjectKind kind = GdiObjectKind::Brush;
  bool stock = false;
  const RealizedFont* font = nullptr;
  bool hollow = false;
  std::uint32_t pixel = 0;
};

constexpr int kStockCount = SYSTEM_FONT + 1;

struct GdiObjects {
  HandleTable<GdiObject, 512, 0x4000> table;
  HGDIOBJ stock[kStockCount] = {};

  GdiObjects() {
    const std::uint32_t brushPixels[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i) {
      stock[i] = table.add(GdiObject{GdiObjectKind::Brush, true, nullptr, false, brushPixels[i]});
    }
    stock[NULL_BRUSH] = table.add(GdiObject{GdiObjectKind::Brush, true, nullptr, true, 0});
    // The system font is realized on first use, not here, so that merely touching a
    // brush never starts fontconfig.
    stock[SYSTEM_FONT] = table.add(GdiObject{GdiObjectKind::Font, true, nullptr, false, 0});
  }
};

GdiObjects& objects() {
  static GdiObjects instance;
  return instance;
}

const RealizedFont* systemFont() {
  static const RealizedFont* font = [] {
    FontRequest request;
    request.height = 16;
    request.weight = FW_BOLD;
    std::strcpy(request.face, "sans-serif");
    return realizeFont(request);
  }();
  return font;
}

}  // namespace

HFONT systemFontHandle() { return objects().stock[SYSTEM_FONT]; }

const RealizedFont* fontOf(HFONT font) {
  GdiObjects& all = objects();
  GdiObject* object = all.table.find(font);
  if (object == nullptr || object->kind != GdiObjectKind::Font) return nullptr;
  if (font == all.stock[SYSTEM_FONT]) return systemFont();
  return object->font;
}

bool isFontHandle(HGDIOBJ handle) {
  GdiObject* object = objects().table.find(handle);
  return object != nullptr && object->kind == GdiObjectKind::Font;
}

bool isBrushHandle(HGDIOBJ handle) {
  GdiObject* object = objects().table.find(handle);
  return object != nullptr && object->kind == GdiObjectKind::Brush;
}

bool brushPixel(HBRUSH brush, std::uint32_t* pixel) {
  GdiObject* object = objects().table.find(brush);
  if (object == nullptr || object->kind != GdiObjectKind::Brush || object->hollow) return false;
  if (pixel != nullptr) *pixel = object->pixel;
  return true;
}

}  // namespace platform

using platform::GdiObject;

// Width, escapement, orientation, underline, strike-out and the precision, quality and
// pitch hints do not change what this desktop draws; face, height, weight and italic do.
HFONT CreateFont(int height, int, int, int, int weight, BYTE italic, BYTE, BYTE, BYTE, BYTE,
                 BYTE, BYTE, BYTE, LPCSTR faceName) {
  platform::FontRequest request;
  request.height = height;
  request.weight = weight;
  request.italic = italic != 0;
  if (faceName != nullptr) {
    std::size_t length = strnlen(faceName, sizeof request.face - 1);
    std::memcpy(request.face, faceName, length);
  }
  const platform::RealizedFont* font = platform::realizeFont(request);
  if (font == nullptr) return 0;
  return platform::objects().table.add(GdiObject{platform::GdiObjectKind::Font, false, font, false, 0});
}

HGDIOBJ GetStockObject(int which) {
  if (which < 0 || which >= platform::kStockCount) return 0;
  return platform::objects().stock[which];
}

int platform::stockObjectIndex(HGDIOBJ object) {
  for (int which = 0; which < platform::kStockCount; ++which) {
    if (object != 0 && platform::objects().stock[which] == object) return which;
  }
  return -1;
}

BOOL DeleteObject(HGDIOBJ handle) {
  platform::GdiObjects& all = platform::objects();
  GdiObject* object = all.table.find(handle);
  if (object == nullptr) return FALSE;
  if (object->stock) return TRUE;
  all.table.remove(handle);
  return TRUE;
}
