#pragma once
// Loads a native-format sequence file into a sequence list for the alignment editor and the
// concatenation; its data type and symbols come from the file's Format command, else from preset
// settings, else from the user.
#include <functional>
#include <memory>
#include <string>

#include "formats/AlignmentFileLoader.h"

namespace kest {

class TLexSeq;

// Asks the user for the data type and symbols of a file; false when cancelled.
using TAskDataFileSettings = std::function<bool(TDataFileInfo& info)>;

class TKestAlignmentFileLoader : public TAlignmentFileLoader {
 public:
  TKestAlignmentFileLoader(const std::string& fileName, bool showProgress);
  ~TKestAlignmentFileLoader() override;

  void SetPresetFileInfo(const TDataFileInfo& info);
  void OrganizeSequences() override;
  void BuildOtuInfos() override;
  bool GetSpecialSymbols(char& gap, char& identical, char& missing) override;
  // False when the file could not be read (Messages says which part) or the user gave no settings.
  bool LoadFile() override;

  std::unique_ptr<TDataFileInfo> PresetInfo;
  std::unique_ptr<TLexSeq> Lexer;
  std::function<void(TKestAlignmentFileLoader& sender)> OnSettingsChosen;
  // Without one, a file that names no Format is loaded only with preset settings.
  TAskDataFileSettings AskDataFileSettings;
};

}  // namespace kest
