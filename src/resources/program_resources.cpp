#include "resources/program_resources.h"

#include "platform/kernel/resource_table.h"
#include "resources/icons.h"
#include "resources/sounds.h"

namespace {
const platform::ResourceEntry kTable[] = {
    {"ICON", "ZOZIR", resources::kIconZozir, resources::kIconZozirSize},
    {"ICON", "HORLOG", resources::kIconHorlog, resources::kIconHorlogSize},
    {"WAVE", "BANG", resources::kSoundBang, resources::kSoundBangSize},
    {"WAVE", "ALARM", resources::kSoundAlarm, resources::kSoundAlarmSize},
};
}  // namespace

void RegisterProgramResources() {
  platform::registerResourceTable(kTable, sizeof kTable / sizeof kTable[0]);
}
