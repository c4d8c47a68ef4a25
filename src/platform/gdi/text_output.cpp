// ExtTextOut and GetTextExtent. Text is drawn transparently: glyph pixels take the text
// colour, every other pixel keeps what is there (the opaque box, when asked for, is filled
// first). The text is clipped to the context's area, and to the box only with ETO_CLIPPED,
// so a figure wider than its box spills over the icon as on the original desktop.
#include <string_view>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/glyph_drawing.h"
#include "platform/gdi/repeated_text.h"
#include "platform/gdi/text_decoding.h"
#include "platform/gdi/text_shaping.h"

namespace platform {
namespace {

const RealizedFont* currentFont(const DeviceContext& dc) {
  const RealizedFont* font = fontOf(dc.font);  // a deleted font falls back to the system font
  return font != nullptr ? font : fontOf(systemFontHandle());
}

int textWidth(const RealizedFont& font, const char* text, int count, const int* dx) {
  int width = 0;
  for (int i = 0; i < count;) {
    int start = i;
    char32_t c = nextCharacter(text, count, &i);
    width += dx != nullptr ? dx[start] : font.glyph(c).advance;
  }
  return width;
}

void recordOpaqueText(Surface& surface, const RECT& box, std::string_view text, COLORREF textColor,
                      COLORREF backColor) {
  for (OpaqueText& entry : surface.opaqueTexts) {
    if (entry.box.left == box.left && entry.box.top == box.top && entry.box.right == box.right &&
        entry.box.bottom == box.bottom) {
      entry.text.assign(text);
      entry.textColor = textColor;
      entry.backColor = backColor;
      return;
    }
  }
  surface.opaqueTexts.push_back(OpaqueText{box, std::string(text), textColor, backColor, {}, {}});
}

}  // namespace
}  // namespace platform

BOOL platform::drawTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                           UINT count, const int* dx) {
  using namespace platform;
  DeviceContext* context = findDeviceContext(dc);
  if (context == nullptr || context->surface == nullptr) return FALSE;
  Surface& surface = *context->surface;
  int length = text == nullptr ? 0 : static_cast<int>(count);
  // From the context's coordinates to the surface's.
  RECT shifted{};
  if (rect != nullptr) {
    shifted = RECT{rect->left + context->origin.x, rect->top + context->origin.y,
                   rect->right + context->origin.x, rect->bottom + context->origin.y};
    rect = &shifted;
  }
  if ((options & ETO_OPAQUE) != 0 && rect != nullptr) {
    surface.fillDevice(surface.toDevice(intersectRects(*rect, context->clip)), toPixel(context->backColor));
    recordOpaqueText(surface, *rect, std::string_view(text == nullptr ? "" : text, length),
                     context->textColor, context->backColor);
  }
  const RealizedFont* font = currentFont(*context);
  if (font == nullptr || length == 0) return TRUE;
  // A reference point this far out draws on no surface; skipping it also keeps the pen
  // arithmetic from overflowing.
  constexpr int kFarOffSurface = 1 << 24;
  if (x < -kFarOffSurface || x > kFarOffSurface || y < -kFarOffSurface || y > kFarOffSurface) {
    return TRUE;
  }
  x += context->origin.x;
  y += context->origin.y;
  RECT clip = context->clip;
  if ((options & ETO_CLIPPED) != 0 && rect != nullptr) clip = intersectRects(clip, *rect);

  UINT align = context->textAlign;
  // Text beyond the font's own left-to-right glyphs is shaped; explicit advances keep
  // the caller's placing of every character.
  static ShapedLine shaped;
  int width = dx != nullptr ? textWidth(*font, text, length, dx) : simpleLineWidth(*font, text, length);
  bool simple = width >= 0;
  if (!simple) {
    shapeLine(*font, text, length, &shaped);
    width = shaped.width;
  }
  int penX = x;
  if ((align & TA_CENTER) == TA_CENTER) {
    penX = x - width / 2;
  } else if ((align & TA_RIGHT) == TA_RIGHT) {
    penX = x - width;
  }
  int baseline = y + font->ascent();
  if ((align & TA_BASELINE) == TA_BASELINE) {
    baseline = y;
  } else if ((align & TA_BOTTOM) == TA_BOTTOM) {
    baseline = y - font->descent();
  }

  // Advances come from the font at its own size, so text is laid out alike at every scale.
  std::uint32_t pixel = toPixel(context->textColor);
  if (!simple) {
    drawShapedLine(surface, clip, shaped, penX, baseline, pixel);
    return TRUE;
  }
  const RealizedFont& ink = font->atScale(surface.scale);
  for (int i = 0; i < length;) {
    int start = i;
    char32_t c = nextCharacter(text, length, &i);
    const Glyph& glyph = font->glyph(c);
    drawGlyph(surface, clip, inkGlyph(*font, ink, glyph, c), penX, baseline, pixel);
    penX += dx != nullptr ? dx[start] : glyph.advance;
  }
  return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
  using namespace platform;
  DeviceContext* context = findDeviceContext(dc);
  if (context == nullptr) return 0;
  const RealizedFont* font = currentFont(*context);
  if (font == nullptr) return 0;
  int length = text == nullptr || count < 0 ? 0 : count;
  int width = simpleLineWidth(*font, text, length);
  if (width < 0) {
    ShapedLine shaped;
    shapeLine(*font, text, length, &shaped);
    width = shaped.width;
  }
  return static_cast<DWORD>(width & 0xFFFF) | (static_cast<DWORD>(font->cellHeight() & 0xFFFF) << 16);
}
