#pragma once
// Turns the analysis-options text of a workflow node back into an analysis request.
#include "core/StringList.h"

namespace kest {

class TProcessPack;

// Appends the process types marked other than "false" to pack and sets the entries of the AnalysisSettings
// and DataSettings sections in its settings; containsCodingNuc receives the text's coding flag. Raises the
// reader's messages; true when the text was read.
bool ReadAnalysisOptions(const TStringList& text, TProcessPack& pack, bool& containsCodingNuc);

}  // namespace kest
