// ExtTextOut: the check for a repeated draw (repeated_text.h), then the drawing.
#include "platform/gdi/repeated_text.h"

#include <algorithm>
#include <string_view>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"

namespace platform {
namespace {

// What decides a repeatable draw beside its text and colours; `valid` is left
// false for a draw whose effect is not confined to its box or not known in advance.
TextDrawing describeDraw(const DeviceContext& context, int x, int y, UINT options,
                         const RECT* rect, const int* dx, RECT* box) {
  TextDrawing how;
  constexpr UINT kBoxed = ETO_OPAQUE | ETO_CLIPPED;
  // The opaque fill hides what was in the box and the clipping keeps the glyphs inside it, so both
  // are required. Explicit advances are not part of what is compared, so a draw that has them is
  // not taken for a repeat. On this return *box is left untouched.
  if ((options & kBoxed) != kBoxed || rect == nullptr || dx != nullptr) return how;
  const Surface& surface = *context.surface;
  *box = RECT{rect->left + context.origin.x, rect->top + context.origin.y,
              rect->right + context.origin.x, rect->bottom + context.origin.y};
  const RealizedFont* font = fontOf(context.font);
  // The same fallback as the drawing uses, so the font compared is the one that inks the text.
  how.font = font != nullptr ? font : fontOf(systemFontHandle());
  how.x = x + context.origin.x;
  how.y = y + context.origin.y;
  how.options = options;
  how.align = context.textAlign;
  how.scale = surface.scale;
  // Device pixels after clipping: a draw into the same box under another clip gets another area
  // and does not match.
  how.area = surface.toDevice(intersectRects(*box, context.clip));
  how.valid = true;
  return how;
}

bool sameBox(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool sameDrawing(const TextDrawing& a, const TextDrawing& b) {
  return a.valid && b.valid && a.font == b.font && a.x == b.x && a.y == b.y &&
         a.options == b.options && a.align == b.align && a.scale == b.scale &&
         sameBox(a.area, b.area);
}

// Entries are keyed by the whole box in surface coordinates, before clipping. The pointer is into
// the surface's own container, so it must not be kept across a draw that may add an entry.
OpaqueText* entryFor(Surface& surface, const RECT& box) {
  for (OpaqueText& entry : surface.opaqueTexts) {
    if (sameBox(entry.box, box)) return &entry;
  }
  return nullptr;
}

}  // namespace
}  // namespace platform

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx) {
  using namespace platform;
  DeviceContext* context = findDeviceContextToRead(dc);
  if (context == nullptr || context->surface == nullptr) return FALSE;
  Surface& surface = *context->surface;
  RECT box{};
  const TextDrawing how = describeDraw(*context, x, y, options, rect, dx, &box);
  // A null text counts as empty whatever count says.
  const std::string_view written(text == nullptr ? "" : text, text == nullptr ? 0 : count);
  if (how.valid) {
    const OpaqueText* entry = entryFor(surface, box);
    if (entry != nullptr && entry->text == written && entry->textColor == context->textColor &&
        entry->backColor == context->backColor && entry->intact &&
        sameDrawing(entry->drawing, how)) {
      return TRUE;
    }
  }
  const BOOL drawn = drawTextOut(dc, x, y, options, rect, text, count, dx);
  if (how.valid) {
    // Looked up afresh because drawTextOut records the box's text and colours, and may have just
    // added the entry.
    OpaqueText* entry = entryFor(surface, box);
    if (entry != nullptr) {
      // Set after the drawing, not before: the draw's own writes reach this area and would clear
      // the mark again.
      entry->drawing = how;
      entry->intact = true;
    }
  }
  return drawn;
}
