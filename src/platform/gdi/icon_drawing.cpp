// An icon image is a 32-bit little-endian width and height followed by width*height
// pixels. The bytes are read one by one, since the resource data need not be aligned, and
// an image whose size does not add up is refused rather than read past its end.
#include "platform/gdi/icon_drawing.h"

#include <cstring>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/handle_table.h"
#include "platform/kernel/resource_table.h"
#include "platform/pixels/surface.h"

namespace platform {
namespace {

constexpr std::uint32_t kMaxIconSide = 256;
constexpr int kFarOffSurface = 1 << 24;

struct LoadedIcon {
  const ResourceEntry* entry = nullptr;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Loaded icons stay for the life of the process, one record per resource, as icons of a
// module's resources do; loading the same name again gives the same handle.
HandleTable<LoadedIcon, 32, 0x6000>& icons() {
  static HandleTable<LoadedIcon, 32, 0x6000> table;
  return table;
}

std::uint32_t readLittleEndian(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool decodeIcon(const ResourceEntry& entry, LoadedIcon* icon) {
  if (entry.data == nullptr || entry.size < 8) return false;
  std::uint32_t width = readLittleEndian(entry.data);
  std::uint32_t height = readLittleEndian(entry.data + 4);
  if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide) return false;
  std::size_t count = static_cast<std::size_t>(width) * height;
  if (entry.size != 8 + 4 * count) return false;
  icon->entry = &entry;
  icon->width = static_cast<int>(width);
  icon->height = static_cast<int>(height);
  icon->pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    icon->pixels[i] = readLittleEndian(entry.data + 8 + 4 * i) & 0x00FFFFFF;
  }
  return true;
}

}  // namespace

bool iconPixels(HICON icon, const std::uint32_t** pixels, int* width, int* height) {
  LoadedIcon* loaded = icons().find(icon);
  if (loaded == nullptr) return false;
  if (pixels != nullptr) *pixels = loaded->pixels.data();
  if (width != nullptr) *width = loaded->width;
  if (height != nullptr) *height = loaded->height;
  return true;
}

std::string iconResourceName(HICON icon) {
  LoadedIcon* loaded = icons().find(icon);
  return loaded == nullptr || loaded->entry == nullptr ? std::string() : loaded->entry->name;
}

}  // namespace platform

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  using namespace platform;
  // A small integer in place of a name (a numbered resource) names nothing here.
  if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) return 0;
  const ResourceEntry* entry = findResourceEntry("ICON", name);
  if (entry == nullptr) return 0;
  HICON existing = icons().findIf([&](const LoadedIcon& icon) { return icon.entry == entry; });
  if (existing != 0) return existing;
  LoadedIcon icon;
  if (!decodeIcon(*entry, &icon)) return 0;
  return icons().add(icon);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  using namespace platform;
  DeviceContext* context = findDeviceContext(dc);
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  if (context == nullptr || !iconPixels(icon, &pixels, &width, &height)) return FALSE;
  if (x < -kFarOffSurface || x > kFarOffSurface || y < -kFarOffSurface || y > kFarOffSurface) {
    return TRUE;  // nowhere near any surface; also keeps the arithmetic below from overflowing
  }
  x += context->origin.x;
  y += context->origin.y;
  // On a high-density surface each image pixel becomes a square of device pixels: the
  // pixel art keeps its hard edges.
  Surface& surface = *context->surface;
  int scale = surface.scale;
  RECT target = surface.toDevice(intersectRects(RECT{x, y, x + width, y + height}, context->clip));
  for (int row = target.top; row < target.bottom; ++row) {
    const std::uint32_t* from = pixels + static_cast<std::size_t>(row / scale - y) * width;
    for (int column = target.left; column < target.right; ++column) {
      surface.setPixel(column, row, from[column / scale - x]);
    }
  }
  return TRUE;
}
