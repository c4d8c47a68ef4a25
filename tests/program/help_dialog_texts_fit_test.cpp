// Every text of the About, Help, help topic and Reminder templates shows whole in the
// system font: broken into lines the way the static control breaks it, it needs no more
// lines than its control's height holds and no line is wider than the control, and no
// button's text is wider than its button.
// A text that is too long for its control is cut off on the screen without a trace.
// The templates keep their written sizes, and two texts are wider than those in our face;
// they are listed, and the test fails once they fit so the list stays true.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_state.h"
#include "resources/help_dialog_templates.h"

namespace {

struct Named {
  const char* name;
  const DLGTEMPLATE* dialog;
};

const Named kTemplates[] = {
    {"ABOUT", &resources::kAboutTemplate},           {"HELP", &resources::kHelpTemplate},
    {"ALARMSET", &resources::kAlarmSetTemplate},     {"DISPLAYSET", &resources::kDisplaySetTemplate},
    {"SOUNDSET", &resources::kSoundSetTemplate},     {"ICONICSET", &resources::kIconicSetTemplate},
    {"REMINDER", &resources::kReminderTemplate},
};

// Texts cut at their written sizes: the name is 47 pixels in 42, and the Always on Top
// summary line drops its last word.
const char* const kKnownCut[] = {
    "Horlogix",
    "- Always on Top              - keep Horlogix above all other windows",
};

bool knownCut(const char* text) {
  for (const char* cut : kKnownCut) {
    if (std::string(cut) == text) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "[" + line + "]";
  return out;
}

TEST(HelpDialogTexts, EveryTextFitsItsControl) {
  const int lineHeight = platform::dialogFontMetrics().lineHeight;
  for (const Named& t : kTemplates) {
    for (int i = 0; i < t.dialog->itemCount; ++i) {
      const DLGITEMTEMPLATE& item = t.dialog->items[i];
      const int width = platform::dialogUnitsToPixelsX(item.cx);
      const int height = platform::dialogUnitsToPixelsY(item.cy);
      const std::string where = std::string(t.name) + " item " + std::to_string(i) + " \"" +
                                item.text + "\"";
      if (std::string(item.className) == "BUTTON") {
        EXPECT_LT(platform::textWidth(item.text, true), width) << where;
        continue;
      }
      const DWORD kind = item.style & 0x0F;
      if (std::string(item.className) != "STATIC" || (kind != SS_LEFT && kind != SS_CENTER)) {
        continue;
      }
      const std::vector<std::string> lines = platform::wrapStaticText(item.text, width);
      // A last line shows when its letters do, though its descenders may be cut.
      const int shown = (height + lineHeight - platform::dialogFontMetrics().ascent) / lineHeight;
      bool fits = static_cast<int>(lines.size()) <= shown;
      for (const std::string& line : lines) fits = fits && platform::textWidth(line, true) <= width;
      if (knownCut(item.text)) {
        EXPECT_FALSE(fits) << where << " fits now: take it off the list of cut texts";
        continue;
      }
      EXPECT_LE(static_cast<int>(lines.size()), shown) << where << " shows as " << joined(lines);
      for (const std::string& line : lines) {
        EXPECT_LE(platform::textWidth(line, true), width) << where << " cuts [" << line << "]";
      }
    }
  }
}

}  // namespace
