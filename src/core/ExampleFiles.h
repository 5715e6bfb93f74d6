#pragma once
// The example data files the program carries, copied into the user's Documents folder where they may be
// opened and changed; files already there are never overwritten.
#include <string>

#include "core/StringList.h"

namespace kest {

// ~/Documents/Kest_12/Examples (no trailing separator).
std::string GetExamplesFolder();
// The tumour-clone module's examples: the example folder + "/Ostrivane".
std::string GetTumourExamplesFolder();

class TExampleFiles {
 public:
  TExampleFiles();

  std::string GetExamplesFolder() const { return kest::GetExamplesFolder(); }
  // The example folder + "/" + BookFolderName.
  std::string GetBookFolder() const;
  bool EnsureBookFolder() const;
  // Copies every missing file from the resources; true when all files are present afterwards. A failure on
  // the way is shown once ("Failed to copy example files: ...") and gives false.
  bool CopyExampleFiles();

  std::string BookFolderName = "Ferravel";
  TStringList ExampleFileNames;
  TStringList BookFileNames;
  // Examples of the modules and the trace editor, by their paths below the example folder.
  TStringList ModuleFileNames;
};

}  // namespace kest
