#include "platform/core/platform_look.h"

namespace platform {

HFONT createPlatformFont() {
  return CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "ARIAL");
}

void fillRect(HDC dc, RECT rect, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOut(dc, rect.left, rect.top, ETO_OPAQUE, &rect, "", 0, nullptr);
}

}  // namespace platform
