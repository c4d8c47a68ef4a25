#include "resources/program_resources.h"

#include "platform/kernel/resource_table.h"
#include "resources/icons.h"
#include "resources/settings_template.h"
#include "resources/sounds.h"

namespace {

// The file picker's filter; "|" marks the zero bytes of the platform's filter list.
constexpr char kSoundFilterText[] = "Sound Files(*.WAV)|*.wav|";

template <typename T>
const std::uint8_t* Bytes(const T& object) {
  return reinterpret_cast<const std::uint8_t*>(&object);
}

const platform::ResourceEntry kTable[] = {
    {"ICON", "ZOZIR", resources::kIconZozir, resources::kIconZozirSize},
    {"ICON", "HORLOG", resources::kIconHorlog, resources::kIconHorlogSize},
    {"WAVE", "BANG", resources::kSoundBang, resources::kSoundBangSize},
    {"WAVE", "ALARM", resources::kSoundAlarm, resources::kSoundAlarmSize},
    {"DIALOG", "SETTINGS", Bytes(resources::kSettingsTemplate), sizeof(DLGTEMPLATE)},
    {"STRING", "1", Bytes(kSoundFilterText), sizeof kSoundFilterText - 1},
};
}  // namespace

void RegisterProgramResources() {
  platform::registerResourceTable(kTable, sizeof kTable / sizeof kTable[0]);
}
