/*
 * Prints a notice to the given stream, decided by the environment alone.
 */
#include "desktop/wayland_notice.h"

#include <cstdlib>

namespace desktop {

void noteWaylandSession(std::FILE* err) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty value counts as unset; null is tested before the dereference.
  if (wayland == nullptr || *wayland == '\0') return;
  std::fprintf(err,
               "horlogix: Wayland session: native Wayland windows keep their own titles; "
               "the time is put in the titles of X11 windows only.\n");
}

}  // namespace desktop
