/*
 * Gathers the program's built-in data into one table, where a type and a name lead to a pointer
 * and a byte count. Icons, sounds and the filter string enter as raw bytes, while dialog templates
 * go through a helper that casts their address. Nothing is copied into the table, so the data
 * behind each pointer has to live as long as the table is in use.
 */
#include "resources/program_resources.h"

#include <cstdint>

#include "platform/kernel/resource_table.h"
#include "resources/help_dialog_templates.h"
#include "resources/icons.h"
#include "resources/settings_template.h"
#include "resources/sounds.h"

namespace {

// A dialog's entry points at its template; the dialog manager reads it in place.
platform::ResourceEntry dialogEntry(const char* name, const DLGTEMPLATE& dialogTemplate) {
  // The size is that of the header structure alone; the control rows sit in a separate array that
  // the template points to.
  return {"DIALOG", name, reinterpret_cast<const std::uint8_t*>(&dialogTemplate),
          sizeof dialogTemplate};
}

// The file picker's filter; "|" marks the zero bytes of the platform's filter list.
constexpr char kSoundFilterText[] = "Sound Files(*.WAV)|*.wav|";

// The string's size leaves out the closing zero, giving 25 bytes that end with the last "|". Its
// name "1" is IDS_SOUND_FILTER written as text.
const platform::ResourceEntry kTable[] = {
    {"ICON", "ZOZIR", resources::kIconZozir, resources::kIconZozirSize},
    {"ICON", "HORLOG", resources::kIconHorlog, resources::kIconHorlogSize},
    {"WAVE", "BANG", resources::kSoundBang, resources::kSoundBangSize},
    {"WAVE", "ALARM", resources::kSoundAlarm, resources::kSoundAlarmSize},
    dialogEntry("ABOUT", resources::kAboutTemplate),
    dialogEntry("HELP", resources::kHelpTemplate),
    dialogEntry("ALARMSET", resources::kAlarmSetTemplate),
    dialogEntry("DISPLAYSET", resources::kDisplaySetTemplate),
    dialogEntry("SOUNDSET", resources::kSoundSetTemplate),
    dialogEntry("ICONICSET", resources::kIconicSetTemplate),
    dialogEntry("REMINDER", resources::kReminderTemplate),
    dialogEntry("SETTINGS", resources::kSettingsTemplate),
    {"STRING", "1", reinterpret_cast<const std::uint8_t*>(kSoundFilterText),
     sizeof kSoundFilterText - 1},
};
}  // namespace

void RegisterProgramResources() {
  platform::registerResourceTable(kTable, sizeof kTable / sizeof kTable[0]);
}
