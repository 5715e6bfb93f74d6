#pragma once
// The one active data set of the program and its gate: what the main window knows of it (kind, file, title,
// genetic code), the objects that live and die with it, opening files by their extension, and the
// confirmations that every analysis command passes before it builds its request.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"
#include "shell/OpenDataFile.h"

namespace kest {

class IMainFormFacts;
class TStringList;

// The objects that live as long as the active data, in the order in which closing frees them.
enum TActiveDataObjectRole {
  adoGeneDomainDlg,
  adoTaxaGpsDlg,
  adoSeqDataExplorer,
  adoSeqDataExplorerViewState,
  adoSeqData,
  adoDistDataExplorer,
  adoDistDataExplorerViewState,
  adoDistData,
  adoInfoForm,
  adoRoleCount
};

// An owned object of any type, freed by the deleter of its own type.
struct TActiveDataObjectDeleter {
  void (*Free)(void*) = nullptr;
  void operator()(void* p) const {
    if (Free) Free(p);
  }
};
using TActiveDataObject = std::unique_ptr<void, TActiveDataObjectDeleter>;
template <class T>
TActiveDataObject MakeActiveDataObject(std::unique_ptr<T> object) {
  return TActiveDataObject(object.release(),
                           TActiveDataObjectDeleter{[](void* p) { delete static_cast<T*>(p); }});
}

// What the data explorers report before the data close.
struct TDataExplorerChanges {
  bool SubsetChanged = false;
  bool ViewChanged = false;
};

// Queries and actions the active data set and its explorers install when they are created; all are
// dropped when the data close.
struct TActiveDataHooks {
  std::function<TDataExplorerChanges()> ExplorerChanges;
  // Writes the data session (through the open explorer's save command or straight to the file); false when
  // nothing was saved.
  std::function<bool(bool throughExplorer, const std::string& fileName)> SaveSession;
  std::function<std::vector<std::string>()> SelectedTaxonNames;
  std::function<double()> DistanceOverallMean;
  // The data hold coding regions, and the genetic code they carry (name, 64 letters).
  std::function<bool()> HasCodingRegions;
  std::function<std::pair<std::string, std::string>()> DataCodeTable;
  std::function<void(const std::string& name, const std::string& table)> ChangeCodeTable;
  std::function<void()> ToggleTranslation;
};

// The open dialog of a data file.
struct TOpenDataDialogRequest {
  std::string Title;
  std::string DefaultExt;
  std::string Filter;  // entries "caption|patterns" joined by "|"
  int FilterIndex = 1;
  std::string InitialDir;
  std::string FileName;  // in: the proposed name; out: the chosen path
  int HelpContext = 0;
};

// What the gate needs of the main window.
class IActiveDataHost {
 public:
  virtual ~IActiveDataHost() = default;
  // Shows the open dialog; true with the chosen path in request.FileName.
  virtual bool ExecuteOpenDataDialog(TOpenDataDialogRequest& request) = 0;
  // Runs the call after the current handler has returned.
  virtual void PostCall(std::function<void()> call) = 0;
  // Lets the windows catch up after one of the data's windows was freed.
  virtual void ProcessPendingMessages() {}
  // The last status-bar panel.
  virtual void ShowInStatusBar(const std::string&) {}
  // Loads the prototyper's placeholder data (0 nucleotide, 1 coding, 2 protein, 3 distances, 4 tree).
  virtual void ApplyPrototyperDataType(int) {}
  virtual void AddRecentFile(const std::string&) {}
  // The select-genetic-code command; true when the user chose a code.
  virtual bool SelectGeneticCode() { return false; }
  // The data are about to close (the explorers' tray buttons go), and they changed (commands follow).
  virtual void ActiveDataClosing() {}
  virtual void ActiveDataChanged() {}
};

class TActiveData {
 public:
  TActiveData();
  ~TActiveData();
  TActiveData(const TActiveData&) = delete;
  TActiveData& operator=(const TActiveData&) = delete;

  void SetHost(IActiveDataHost* host) { FHost = host; }
  IActiveDataHost* Host() const { return FHost; }

  // Reading either while the other is empty selects "Standard" and the standard code first.
  std::string CodeTableName();
  std::string CodeTable();
  void SetCodeTableName(const std::string& name) { FCodeTableName = name; }
  void SetCodeTable(const std::string& table) { FCodeTable = table; }
  // Another genetic code for the active data, which every later analysis reads.
  void ChangeGeneticCode(const std::string& name, const std::string& table);
  const std::string& DataFileName() const { return FDataFileName; }
  // Stores the name and shows it in the status bar; the process's current folder is left alone.
  void SetDataFileName(const std::string& name);
  TSnTokenCode DataType() const { return FDataType; }
  void SetDataType(TSnTokenCode kind);
  const std::string& DataTitle() const { return FDataTitle; }
  void SetDataTitle(const std::string& title) { FDataTitle = title; }
  const std::string& DataDescription() const { return FDataDescription; }
  // The path last chosen in the open dialog; the dialog starts from it.
  std::string OpenFolderCaption;

  void SetObject(TActiveDataObjectRole role, TActiveDataObject object);
  void* Object(TActiveDataObjectRole role) const { return FObjects.at(role).get(); }
  template <class T>
  T* ObjectAs(TActiveDataObjectRole role) const {
    return static_cast<T*>(Object(role));
  }
  TActiveDataHooks Hooks;

  bool HasActiveData() const { return FDataType != snNoToken; }
  bool HasActiveSequenceData() const { return Object(adoSeqData) != nullptr; }
  bool HasActiveDistanceData() const { return Object(adoDistData) != nullptr && FDataType == snDistance; }
  bool IsNucleotideData() const;
  bool IsAminoAcidCapable() const;
  bool IsCodingNucleotideData() const;
  // "distances", "coding", "nucleotide", "protein" or empty.
  std::string GetActiveDataTypeText() const;
  std::string GetDataFileBaseName() const;
  // Appends the non-empty names of the selected taxa; raises without a list.
  void GetSelectedTaxonNames(TStringList* names) const;

  // Records newly activated data; does nothing unless a sequence or distance data set exists.
  void SetActiveDataInfo(const std::string& fileName, const std::string& title,
                         const std::string& description, TSnTokenCode kind);
  // Frees every object of the data, in role order, and forgets the data's facts and hooks.
  void CloseActiveData();
  // The close-data command: in prototyper mode the data close at once; otherwise after the save question,
  // unless the user cancels it. True when the data are closed.
  bool CloseDataCommand();

  // Asks before other data replace the active ones; true when the caller may go on. With deferClose the
  // data stay until the opener has read the new file (it closes them then); otherwise they close at once.
  bool AskToCloseActiveData(bool deferClose);
  // The gate of every analysis command: true when data are ready (reused, or newly opened).
  bool ConfirmUseActiveData(const TDataFileInfoEvent& callback = {});
  // The gate of commands that can also run without data; false when the user cancels.
  bool ConfirmReuseOrCloseData();
  // The open dialog; true when a file became the active data.
  bool PromptForDataFile(const std::string& defaultExt, const TDataFileInfoEvent& callback = {});
  // Asks whether to keep the user's changes in a session file, before anything closes, and saves when
  // asked. True when closing may go on (also when there is nothing to ask); false when the user cancelled
  // or the saving failed.
  bool AskToSaveDataSession();
  bool SaveDataSession(bool throughExplorer);
  bool EnsureCodingData();

  // Any supported file: data files become the active data, trees, sessions and texts open in their windows.
  bool OpenFileByExtension(const std::string& fileName);
  // The open-file commands; the extension in any case, with its dot. Mode 0 opens a FASTA file as data,
  // mode 2 asks how to open it.
  bool OpenDataFileWithPrompt(const std::string& fileName, const std::string& extension, int mode);
  // The question of mode 2 for a FASTA file: align it, or analyze it as data.
  void AskFastaOpenMode(const std::string& fileName);

 private:
  class TEntryScope;
  bool ReplacementApproved() const { return FApprovedGeneration == FGeneration; }
  void ApproveReplacement() { FApprovedGeneration = FGeneration; }
  void ShowFileName(const std::string& fileName);

  IActiveDataHost* FHost = nullptr;
  std::string FCodeTableName;
  std::string FCodeTable;
  std::string FDataFileName;
  TSnTokenCode FDataType = snNoToken;
  std::string FDataTitle;
  std::string FDataDescription;
  std::array<TActiveDataObject, adoRoleCount> FObjects;
  long FGeneration = 0;
  long FApprovedGeneration = -1;
  int FEntryDepth = 0;
};

// The program's active data.
TActiveData& ActiveData();
// The main window's facts for the analysis machinery, read from the active data.
IMainFormFacts& ActiveDataFacts();

std::string GetActiveDataFileName();
std::string GetActiveDataTitleOfMainForm();
void SetActiveDataFileNameOfMainForm(const std::string& fileName);

}  // namespace kest
