#pragma once
// Base of the readers that load one alignment file into a sequence list for the alignment editor and the
// alignment concatenation: a private sequence data set filled by the reader, the result list, messages.
#include <functional>
#include <memory>
#include <string>

#include "core/SnTokenCode.h"
#include "core/StringList.h"

namespace kest {

class TAllOtuInfo;
class TD_InputSeqData;
class TDataFileInfo;
class TRuntimeProgress;
class TSequenceList;

// Records a loaded file as the active data's file (file name, title, description, data type). Loaders that
// run in a worker are given one that reaches the GUI thread through their thread.
using TActiveDataInfoReport = std::function<void(const std::string& fileName, const std::string& title,
                                                 const std::string& description, TSnTokenCode dataType)>;

class TAlignmentFileLoader {
 public:
  TAlignmentFileLoader(const std::string& fileName, bool showProgress);
  virtual ~TAlignmentFileLoader();
  TAlignmentFileLoader(const TAlignmentFileLoader&) = delete;
  TAlignmentFileLoader& operator=(const TAlignmentFileLoader&) = delete;

  virtual void OrganizeSequences() = 0;
  virtual void BuildOtuInfos() = 0;
  // False, leaving the outputs as they are, when the loader knows no symbols.
  virtual bool GetSpecialSymbols(char& gap, char& identical, char& missing);
  virtual bool LoadFile() = 0;

  void SetPresetSettings(bool value) { UsePresetSettings = value; }
  // The result, still owned by the loader; null before a successful load.
  TSequenceList* GetSequences() const { return Sequences.get(); }
  // A copy of the result for the caller to keep (empty when there is none).
  std::unique_ptr<TSequenceList> CopySequences() const;
  std::string GetMessagesText() const { return Messages.Text(); }

  TStringList Messages;
  // What the load changed without failing (names told apart), for the user to see.
  TStringList Warnings;
  bool UsePresetSettings = false;
  bool ShowProgress;
  std::unique_ptr<TRuntimeProgress> Progress;
  std::unique_ptr<TSequenceList> Sequences;
  std::string FileName;
  std::unique_ptr<TD_InputSeqData> SeqData;
  std::unique_ptr<TDataFileInfo> FileInfo;
  // Null: the loaded file is not recorded as the active data's file.
  TActiveDataInfoReport OnActiveDataInfo;

 protected:
  std::unique_ptr<TAllOtuInfo> OtuInfos;
  void Status(const std::string& name, const std::string& value);
  void ReportActiveDataInfo(const std::string& title, const std::string& description, TSnTokenCode dataType);
};

}  // namespace kest
