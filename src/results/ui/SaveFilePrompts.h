#pragma once
// Asks for the name of a file to save to and confirms before an existing file is overwritten. An empty
// name means the user gave up.
#include <string>

namespace kest {

class TStringList;

// filters: "description=mask" lines, or null for the dialog's defaults.
void AskForSaveFileName(const TStringList* filters, std::string& fileName);
void AskForSaveFileNameWithDefault(const std::string& initialName, const TStringList* filters,
                                   std::string& fileName);

}  // namespace kest
