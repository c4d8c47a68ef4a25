// The desktop's windows and the input to the program's own: other programs' windows a
// script makes, names and changes, the selections they hold, the program's icon window
// and its system menu; and the checks of titles, the active window, the icon's pixels,
// place and menu.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/system_menu.h"
#include "platform/core/window_access.h"
#include "platform/gdi/png_writer.h"
#include "platform/win16.h"
#include "sim/scenario_session.h"
#include "sim/scenario_words.h"

namespace sim {
namespace {

// Must equal the number the program's window procedure handles, or `reload` is posted and has no
// effect.
constexpr UINT kReloadSettingsMessage = 7000;

// Keeps the low 24 bits, so 0xFF80 becomes "#00FF80". The mask limits the text to six digits,
// which with the # and the terminator fill the eight-byte buffer exactly.
std::string colourText(std::uint32_t rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06X", rgb & 0xFFFFFF);
  return buffer;
}

// Finds the first recorded text whose box equals the given one on all four sides; a text that
// merely overlaps it does not count. The pointer refers into the surface's own list, so it must
// not outlive the surface or a change to that list. Null when nothing matches.
const platform::OpaqueText* boxText(const platform::Surface& surface, RECT box) {
  for (const platform::OpaqueText& t : surface.opaqueTexts) {
    if (t.box.left == box.left && t.box.top == box.top && t.box.right == box.right &&
        t.box.bottom == box.bottom) {
      return &t;
    }
  }
  return nullptr;
}

}  // namespace

// Runs a verb that acts on the desktop rather than on the program's queue, which is why the result
// is false on every path: no message was given to the program. A known verb with bad words still
// leaves *handled true, since its error has been reported here; only an unknown verb clears it.
bool ScenarioSession::windowVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  long n = 0;
  std::string error;
  if (verb == "lose-next-map") {
    if (w.size() > 2 || (w.size() == 2 && (!parseInt(w[1], &n) || n < 1 || n > 100))) {
      // Reading w[1] is in bounds: with the verb alone the condition above is false, so an error
      // means at least two words.
      scriptError("lose-next-map [N] (1 to 100)", quote(w[1]));
    } else {
      desktop_->loseMapRequests(w.size() == 2 ? static_cast<int>(n) : 1);
    }
  } else if (verb == "clipboard" || verb == "primary") {
    // Another program of the desktop now holds the selection with this text.
    if (w.size() != 2) {
      scriptError(verb + " TEXT", std::to_string(w.size() - 1) + " words");
    } else {
      desktop_->setSelectionByOther(
          verb == "clipboard" ? platform::Selection::Clipboard : platform::Selection::Primary, w[1]);
    }
  } else if (verb == "window") {
    // The four fixed words have meanings of their own in checks and failure texts. A script window
    // called "dialog", for instance, could not be told apart in `expect active dialog`. A name
    // already in names_ is refused too, so that an older window is not silently replaced.
    if (w.size() != 3 || w[1] == "icon" || w[1] == "active" || w[1] == "none" ||
        w[1] == "dialog" || names_.count(w[1]) != 0) {
      scriptError("window NAME TITLE with a new name", w.size() > 1 ? quote(w[1]) : "nothing");
    } else {
      names_[w[1]] = desktop_->addForeignWindow(w[2]);
    }
  } else if (verb == "activate") {
    std::uint64_t target = w.size() == 2 ? resolveWindow(w[1], &error) : 0;
    if (w.size() != 2 || !error.empty()) {
      scriptError("activate NAME", error.empty() ? "no name" : error);
    } else {
      desktop_->activate(target);
    }
  } else if (verb == "retitle" || verb == "iconify" || verb == "restore" || verb == "destroy") {
    bool needsTitle = verb == "retitle";
    std::uint64_t target = w.size() >= 2 ? resolveWindow(w[1], &error) : 0;
    // The lookup in names_ limits these four verbs to windows registered under a script name, even
    // if resolveWindow accepts other words.
    bool known = w.size() >= 2 && names_.count(w[1]) != 0;
    if (w.size() != (needsTitle ? 3u : 2u) || !known || !error.empty()) {
      scriptError(verb + (needsTitle ? " NAME TITLE" : " NAME") + " of a window of the script",
                  w.size() > 1 ? quote(w[1]) : "nothing");
    } else if (verb == "retitle") {
      desktop_->retitleForeign(target, w[2]);
    } else if (verb == "iconify") {
      desktop_->setIconic(target, true);
    } else if (verb == "restore") {
      desktop_->setIconic(target, false);
    } else {
      // The entry in names_ is not removed here, so the name still counts as taken for `window`,
      // and `expect title` can report that the window has gone.
      desktop_->destroyForeign(target);
    }
  } else if (verb == "png") {
    const platform::Surface* surface = platform::windowSurface(iconWindow());
    // The order matters: the surface is dereferenced only after the null test, and no file is
    // written when the word count is wrong.
    if (w.size() != 2 || surface == nullptr || !platform::writePng(*surface, w[1])) {
      scriptError("png FILE with the icon present", w.size() > 1 ? quote(w[1]) : "nothing");
    }
  } else {
    *handled = false;
  }
  return false;
}

// Input to the program's icon window; the program must be running.
bool ScenarioSession::iconVerb(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& verb = w[0];
  long n = 0;
  static const char* const kProgramVerbs[] = {"syscommand", "menu", "click-icon", "dblclick-icon",
                                              "move-icon", "click", "close", "reload"};
  // The verb is matched before the program's state is looked at, so a verb of another group is
  // passed on with *handled false instead of failing for want of a running program.
  bool known = false;
  for (const char* programVerb : kProgramVerbs) known = known || verb == programVerb;
  if (!known) {
    *handled = false;
    return false;
  }
  HWND icon = iconWindow();
  if (!running_ || icon == 0) {
    scriptError("a running program for " + quote(verb), "none");
    return false;
  }
  if (verb == "syscommand") {
    // The ID has to fit the 16 bits of a Win16 WPARAM, hence the upper limit of 0xFFFF.
    if (w.size() != 2 || !parseInt(w[1], &n) || n < 0 || n > 0xFFFF) {
      scriptError("syscommand ID", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    return PostMessage(icon, WM_SYSCOMMAND, static_cast<WPARAM>(n), 0) != FALSE;
  }
  if (verb == "menu") {
    // Zero stands for "no such item", and a missing or surplus word is folded into it. A nonzero
    // id therefore proves that w[1] exists, which the second error below relies on.
    UINT id = w.size() == 2 ? platform::systemMenuItemByText(icon, w[1]) : 0;
    if (id == 0) {
      scriptError("a system-menu item", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    if (!platform::chooseSystemMenuItem(icon, id)) {
      scriptError("an enabled system-menu item", quote(w[1]));
      return false;
    }
    return true;
  }
  if (verb == "click-icon" || verb == "dblclick-icon") {
    // The messages are posted in the order Windows produces them. A double click is down, up,
    // double-click, up: four messages, the first two the same as a single click, so the program's
    // single-click handling runs first here as well.
    PostMessage(icon, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    PostMessage(icon, WM_NCLBUTTONUP, HTCAPTION, 0);
    if (verb == "dblclick-icon") {
      PostMessage(icon, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
      PostMessage(icon, WM_NCLBUTTONUP, HTCAPTION, 0);
    }
    return true;
  }
  if (verb == "move-icon") {
    long x = 0, y = 0;
    if (w.size() != 3 || !parseInt(w[1], &x) || !parseInt(w[2], &y)) {
      scriptError("move-icon X Y", w.size() > 1 ? quote(w[1]) : "nothing");
      return false;
    }
    platform::moveIconTo(icon, static_cast<int>(x), static_cast<int>(y));
    // Unlike the clicks, a move returns false: it is not counted as a message given to the
    // program.
    return false;
  }
  if (verb == "click") return clickControl(w);
  if (verb == "close") {
    // Closing goes through the system command, as choosing Close in the menu does, so the
    // program's WM_SYSCOMMAND handling sees it first.
    return PostMessage(icon, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
  }
  // reload: what a second instance sends after saving the settings.
  return PostMessage(icon, kReloadSettingsMessage, 0, 0) != FALSE;
}

// Compares one aspect of the desktop or the icon with the words after w[1]. Each recognised check
// ends in one call of usage, fail or pass; the returns inside only leave the function. The caller
// must pass at least two words, because w.size() - 2 is unsigned and would wrap round.
void ScenarioSession::windowCheck(const std::vector<std::string>& w, bool* handled) {
  *handled = true;
  const std::string& what = w[1];
  std::size_t args = w.size() - 2;
  auto usage = [&](const std::string& form) {
    scriptError("expect " + form, std::to_string(args) + " words");
  };
  HWND icon = iconWindow();
  const platform::Surface* iconSurface = platform::windowSurface(icon);
  long n = 0;
  bool flag = false;
  std::string error;

  if (what == "title") {
    if (args != 2) return usage("title NAME TEXT");
    std::uint64_t target = resolveWindow(w[2], &error);
    if (!error.empty()) return fail("a window " + quote(w[2]), error);
    if (target == 0) return fail("a window " + quote(w[2]), "no window");
    std::string title = desktop_->title(target);
    // A name can outlive its window. Asking for existence before comparing reports a closed window
    // as such, and keeps an expected empty title from matching a window that is gone.
    if (!desktop_->exists(target)) return fail("title " + quote(w[3]), "no window");
    return title == w[3] ? pass() : fail("title " + quote(w[3]), quote(title));
  }
  if (what == "active") {
    if (args != 1) return usage("active NAME");
    std::uint64_t active = desktop_->activeWindow();
    // Names a window for a failure text, trying the most specific description first: none, the
    // icon, a script name, then a window of the program by its title. Windows made by `churn` are
    // not entered in names_, so they end up as "an unnamed window".
    auto describe = [&](std::uint64_t native) -> std::string {
      if (native == 0) return "none";
      if (native == platform::nativeForHandle(icon)) return "icon";
      for (const auto& [name, id] : names_) {
        if (id == native) return name;
      }
      const auto* s = desktop_->state(native);
      if (s != nullptr && s->own) return "dialog " + quote(s->title);
      return "an unnamed window";
    };
    // Handled before resolveWindow because "dialog" means a kind of window, not a particular one:
    // whichever dialog or message box of the program is active will do.
    if (w[2] == "dialog") {
      const auto* s = desktop_->state(active);
      bool isDialog = s != nullptr && s->own &&
                      (s->kind == platform::WindowKind::Dialog ||
                       s->kind == platform::WindowKind::MessageBox);
      return isDialog ? pass() : fail("active dialog", describe(active));
    }
    std::uint64_t target = resolveWindow(w[2], &error);
    if (!error.empty()) return fail("active " + w[2], error);
    return active == target ? pass() : fail("active " + w[2], describe(active));
  }
  if (what == "icon") {
    if (args != 2) return usage("icon RESTEXT MEMTEXT");
    if (iconSurface == nullptr) return fail("the icon", "no icon window");
    // The two boxes are the places where the icon draws its texts, each 28 by 13 pixels, one above
    // the other. They must match the program's drawing exactly: shifted by one pixel, a text is no
    // longer found and shows up as "nothing".
    const platform::OpaqueText* upper = boxText(*iconSurface, RECT{4, 4, 32, 17});
    const platform::OpaqueText* lower = boxText(*iconSurface, RECT{4, 19, 32, 32});
    std::string got = (upper ? quote(upper->text) : "nothing") + " " +
                      (lower ? quote(lower->text) : "nothing");
    bool ok = upper && lower && upper->text == w[2] && lower->text == w[3];
    return ok ? pass() : fail("icon " + quote(w[2]) + " " + quote(w[3]), got);
  }
  if (what == "pixel") {
    long x = 0, y = 0;
    // The colour reaches this point as a word because the script parser takes # for a comment only
    // before a blank, at the line's end or at the line's start.
    if (args != 3 || !parseInt(w[2], &x) || !parseInt(w[3], &y) || w[4].size() != 7 ||
        w[4][0] != '#') {
      return usage("pixel X Y #RRGGBB");
    }
    if (iconSurface == nullptr) return fail("the icon", "no icon window");
    std::uint32_t want = static_cast<std::uint32_t>(std::strtoul(w[4].c_str() + 1, nullptr, 16));
    std::uint32_t got = iconSurface->pixel(static_cast<int>(x), static_cast<int>(y));
    if (!iconSurface->contains(static_cast<int>(x), static_cast<int>(y))) {
      return fail("pixel " + w[4], "outside the icon window");
    }
    return got == want ? pass() : fail("pixel " + colourText(want), colourText(got));
  }
  if (what == "visible" || what == "topmost") {
    if (args != 2 || w[2] != "icon" || !parseYesNo(w[3], &flag)) {
      return usage(what + " icon yes|no");
    }
    // The state is looked up by the desktop's own window id, so the icon's handle is translated
    // first.
    const auto* s = desktop_->state(platform::nativeForHandle(icon));
    if (s == nullptr) return fail(what + " " + w[3], "no icon window");
    bool got = what == "visible" ? s->shown : s->topmost;
    return got == flag ? pass() : fail(what + " " + w[3], yesNo(got));
  }
  if (what == "icon-pos") {
    long x = 0, y = 0;
    if (args != 2 || !parseInt(w[2], &x) || !parseInt(w[3], &y)) return usage("icon-pos X Y");
    WINDOWPLACEMENT placement;
    // The Windows API expects the caller to fill in the structure's size before the call. The
    // position compared is ptMinPosition, the place of the window as an icon, not its restored
    // rectangle.
    placement.length = sizeof placement;
    if (!GetWindowPlacement(icon, &placement)) return fail("icon-pos", "no icon window");
    std::string got =
        std::to_string(placement.ptMinPosition.x) + " " + std::to_string(placement.ptMinPosition.y);
    bool ok = placement.ptMinPosition.x == x && placement.ptMinPosition.y == y;
    return ok ? pass() : fail("icon-pos " + w[2] + " " + w[3], got);
  }
  if (what == "menu") {
    // FALSE asks for the menu as the program has changed it; TRUE would reset it to the default
    // one.
    HMENU menu = icon != 0 ? GetSystemMenu(icon, FALSE) : 0;
    if (menu == 0) return fail("a system menu", "no icon window");
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      // Separators have no text, so each becomes "-". The script lists the whole menu in order,
      // for example `expect menu Move - Close`; an extra, missing or swapped item fails the check.
      if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
        items.push_back("-");
        continue;
      }
      char text[256];
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back(text);
    }
    std::vector<std::string> want(w.begin() + 2, w.end());
    return items == want ? pass() : fail("menu " + joinQuoted(want), joinQuoted(items));
  }
  if (what == "menu-checked") {
    if (args != 2 || !parseInt(w[2], &n) || !parseYesNo(w[3], &flag)) {
      return usage("menu-checked ID yes|no");
    }
    HMENU menu = icon != 0 ? GetSystemMenu(icon, FALSE) : 0;
    UINT state = menu != 0 ? GetMenuState(menu, static_cast<UINT>(n), MF_BYCOMMAND) : 0xFFFF;
    // This has to come before the bit test. 0xFFFF, used for an unknown item and for a missing
    // menu alike, has the MF_CHECKED bit set and would otherwise read as a checked item.
    if (state == 0xFFFF) return fail("menu item " + w[2], "no such item");
    bool got = (state & MF_CHECKED) != 0;
    return got == flag ? pass() : fail("menu-checked " + w[2] + " " + w[3], yesNo(got));
  }
  if (what == "menu-enabled") {
    if (args != 2 || !parseInt(w[2], &n) || !parseYesNo(w[3], &flag)) {
      return usage("menu-enabled ID yes|no");
    }
    HMENU menu = icon != 0 ? GetSystemMenu(icon, FALSE) : 0;
    UINT state = menu != 0 ? GetMenuState(menu, static_cast<UINT>(n), MF_BYCOMMAND) : 0xFFFF;
    if (state == 0xFFFF) return fail("menu item " + w[2], "no such item");
    // Either bit makes an item count as not enabled, so one that is disabled but not greyed gives
    // "no".
    bool got = (state & (MF_GRAYED | MF_DISABLED)) == 0;
    return got == flag ? pass() : fail("menu-enabled " + w[2] + " " + w[3], yesNo(got));
  }
  if (what == "clipboard" || what == "primary") {
    if (args != 1) return usage(what + " TEXT");
    const std::string& got = desktop_->selection(what == "clipboard" ? platform::Selection::Clipboard
                                                                     : platform::Selection::Primary);
    return got == w[2] ? pass() : fail(what + " " + quote(w[2]), quote(got));
  }
  *handled = false;
}

}  // namespace sim
