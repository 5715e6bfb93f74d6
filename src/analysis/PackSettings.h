#pragma once
// Reading of an analysis-preferences list (name=value lines) into the option packs.
#include <string>

#include "core/StringList.h"

namespace kest {

// The value of the line named `name`; false, leaving value alone, when the list has none.
bool SettingValue(const TStringList& settings, const char* name, std::string& value);
// A setting's number with blanks trimmed; -1 when the text is no number.
int SettingInt(const std::string& text);
double SettingFloat(const std::string& text);
// A seed in [0, n) for a resampling run that the settings give none.
int RandomSeedBelow(int n);

}  // namespace kest
