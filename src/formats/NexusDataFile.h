#pragma once
// NEXUS files as active data: the active CHARACTERS or DATA block's rows, with one domain "Data".
#include <cstdint>
#include <string>

#include "formats/DataFileInfo.h"
#include "shell/OpenDataFile.h"

namespace kest {

class TNexusFile;
class TRuntimeProgress;

bool OpenNexusDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event = {});
// On failure the message is shown (and the file opened in the text editor where there is one); false.
bool ReadNexusFile(const TDataFileInfo& info, bool showExplorer);
// False with the failing line, column and message; true when the data became active.
bool NexusToActiveData(const TDataFileInfo& info, int32_t& line, int32_t& column, bool showExplorer,
                       TRuntimeProgress* progress, std::string& message);

}  // namespace kest
