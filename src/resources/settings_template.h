// The "SETTINGS" dialog template: 56 controls in tab order (see settings_template.cpp).
#pragma once

#include "platform/win16.h"

namespace resources {
extern const DLGTEMPLATE kSettingsTemplate;
}  // namespace resources
