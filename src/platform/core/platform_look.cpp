#include "platform/core/platform_look.h"

namespace platform {

HFONT createPlatformFont() {
  // The dialog font (platform/dialog/dialog_font.h), so menus, boxes and dialogs read alike.
  return CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Liberation Sans");
}

void fillRect(HDC dc, RECT rect, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOut(dc, rect.left, rect.top, ETO_OPAQUE, &rect, "", 0, nullptr);
}

}  // namespace platform
