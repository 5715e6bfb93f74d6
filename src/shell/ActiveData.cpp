/*
 * Holds the single active data set and decides when it may be used, replaced or closed. Opening
 * commands and analysis gates meet in AskToCloseActiveData, which asks about the data at hand, and
 * then in DoOpenDataFile, which reads the new file. A generation counter ties the user's consent
 * to the data it was given for, and an entry scope limits that consent to one outermost call, so
 * nested steps do not ask twice. What the data and their explorers can do arrives through Hooks,
 * and the main window is reached through FHost, which may be null. New data are expected in this
 * order: objects and hooks first, then SetActiveDataInfo, which refuses to record facts without an
 * object.
 */
#include "shell/ActiveData.h"

#include <filesystem>

#include "core/ActiveDataType.h"
#include "core/AppFlags.h"
#include "core/DataFileFormats.h"
#include "core/ExampleFiles.h"
#include "core/GeneticCodeTables.h"
#include "core/KESTThread.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "shell/DataFileKind.h"
#include "shell/GlobalPreferences.h"
#include "shell/MainFormFacts.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// These codes share one button list with mrCancel, and callers compare the answer with them, so
// all three values must stay distinct.
constexpr int kAlignButton = 21;
constexpr int kAnalyzeButton = 22;

// "Analyze or Align File?": Analyze is the usual answer (Enter); Cancel and Escape open nothing.
std::vector<TQuestionButton> OpenModeButtons() {
  return {{kAlignButton, "Align"}, {kAnalyzeButton, "Analyze"}, {mrCancel, "Cancel"}};
}

// The error_code overload turns a failed lookup into false instead of an exception. A folder also
// gives false.
bool IsRegularFile(const std::string& fileName) {
  std::error_code ec;
  return !fileName.empty() && std::filesystem::is_regular_file(fileName, ec);
}

// An exception that counts as a quiet stop shows no message; the catch blocks calling this still
// end their operation as failed.
void ShowPrefixed(const std::string& prefix, const std::exception& e) {
  if (!IsQuietStop(e)) UI().ShowErrorMessage(prefix + e.what());
}

// Keeps no state of its own: each answer is read from ActiveData() at the moment of the call, so
// it follows data being opened or closed.
class TActiveDataFacts : public IMainFormFacts {
 public:
  bool HasSequenceDataSet() const override { return ActiveData().HasActiveSequenceData(); }
  bool IsNucleotideData() const override { return ActiveData().IsNucleotideData(); }
  bool IsAminoAcidData() const override {
    return ActiveData().HasActiveSequenceData() && ActiveData().DataType() == snProtein;
  }
  bool IsCodingData() const override { return ActiveData().IsCodingNucleotideData(); }
  bool HasDistanceDataSet() const override { return ActiveData().HasActiveDistanceData(); }
  bool HasActiveData() const override { return ActiveData().HasActiveData(); }
  std::string DataKindWord() const override {
    const std::string word = ActiveData().GetActiveDataTypeText();
    // Without a recognised kind the word falls back to "protein", so callers never receive an
    // empty string.
    return word.empty() ? "protein" : word;
  }
  // Not const because reading the name may first fill in the standard code.
  std::string GeneticCodeTableName() override { return ActiveData().CodeTableName(); }
  double DistanceDataOverallMean() const override {
    const auto& mean = ActiveData().Hooks.DistanceOverallMean;
    // The hook is dropped when the data close, and 0.0 then stands for no mean.
    return mean ? mean() : 0.0;
  }
  bool IsSessionTestMode() const override { return SessionTestMode(); }
};

// Whether to use the active data for the next command, with the switch that remembers the answer.
TCustomMsgRequest ReuseDataQuestion(const std::string& dataFileName) {
  TCustomMsgRequest question;
  question.Caption = "Use the active file?";
  question.Message =
      "Would you like to use the currently active data (" + ExtractFileName(dataFileName) + ")?";
  question.CheckBoxCaption = "Remember to reuse currently active data.";
  question.OptionSwitch = true;
  return question;
}

}  // namespace

// Approval to replace the data holds for one outermost call of the gate or of an opening routine.
class TActiveData::TEntryScope {
 public:
  // Scopes nest: ConfirmUseActiveData raises the depth to 1 and the PromptForDataFile it calls
  // raises it to 2.
  explicit TEntryScope(TActiveData& owner) : FOwner(owner) { ++FOwner.FEntryDepth; }
  ~TEntryScope() {
    // Going from 2 to 1 keeps the approval for the outer call; going from 1 to 0 drops it.
    // FGeneration starts at 0 and only counts up, so -1 never matches it.
    if (--FOwner.FEntryDepth == 0) FOwner.FApprovedGeneration = -1;
  }

 private:
  TActiveData& FOwner;
};

TActiveData::TActiveData() = default;
TActiveData::~TActiveData() = default;

// Name and table are reset together so that they cannot describe different codes. After
// SetCodeTableName alone with no table stored, the next read replaces that name with "Standard"
// too.
std::string TActiveData::CodeTableName() {
  if (FCodeTableName.empty() || FCodeTable.empty()) {
    FCodeTableName = "Standard";
    FCodeTable = StandardCodeTable();
  }
  return FCodeTableName;
}

std::string TActiveData::CodeTable() {
  if (FCodeTableName.empty() || FCodeTable.empty()) {
    FCodeTableName = "Standard";
    FCodeTable = StandardCodeTable();
  }
  return FCodeTable;
}

void TActiveData::ChangeGeneticCode(const std::string& name, const std::string& table) {
  FCodeTableName = name;
  FCodeTable = table;
  // The fields are already updated here, so a hook that reads the code back sees the new one.
  if (Hooks.ChangeCodeTable) Hooks.ChangeCodeTable(name, table);
}

// Changes only the panel, not FDataFileName; an empty name clears the text.
void TActiveData::ShowFileName(const std::string& fileName) {
  if (FHost) FHost->ShowInStatusBar(fileName.empty() ? std::string() : ExtractFileName(fileName) + "     ");
}

void TActiveData::SetDataFileName(const std::string& name) {
  FDataFileName = name;
  ShowFileName(name);
}

void TActiveData::SetDataType(TSnTokenCode kind) {
  // Setting the same kind again is ignored, which spares the main window a needless update.
  if (FDataType == kind) return;
  FDataType = kind;
  if (FHost) FHost->ActiveDataChanged();
}

// The slot owns the object, and whatever it held before is freed by the assignment. Raising the
// generation voids an earlier approval, since the data are no longer the ones the user agreed to
// replace. The host is not told here; SetActiveDataInfo does that once the facts are complete.
void TActiveData::SetObject(TActiveDataObjectRole role, TActiveDataObject object) {
  FObjects.at(role) = std::move(object);
  ++FGeneration;
}

bool TActiveData::IsNucleotideData() const {
  return HasActiveSequenceData() && FDataType == snNucleotide;
}

// Coding is not a data type of its own: FDataType stays snNucleotide and the sequence data's kind
// supplies the distinction.
bool TActiveData::IsCodingNucleotideData() const {
  return IsNucleotideData() && ActiveSeqDataKind().IsCoding;
}

// Coding nucleotides count as well as proteins, because they can be translated.
bool TActiveData::IsAminoAcidCapable() const {
  if (!HasActiveSequenceData()) return false;
  return FDataType == snProtein || IsCodingNucleotideData();
}

std::string TActiveData::GetActiveDataTypeText() const {
  if (HasActiveDistanceData()) return "distances";
  // Must be tested before the nucleotide case, since coding data satisfy both tests.
  if (IsCodingNucleotideData()) return "coding";
  if (IsNucleotideData()) return "nucleotide";
  if (HasActiveSequenceData() && FDataType == snProtein) return "protein";
  return {};
}

// For example, "data/apes.kst" gives "apes".
std::string TActiveData::GetDataFileBaseName() const {
  return ChangeFileExt(ExtractFileName(FDataFileName), "");
}

void TActiveData::GetSelectedTaxonNames(TStringList* names) const {
  // Tested before anything else, so a missing list raises even when no data are active.
  if (!names) throw EKestError("Application error. OTU names list not initialized.");
  if (!HasActiveData() || !Hooks.SelectedTaxonNames) return;
  for (const auto& name : Hooks.SelectedTaxonNames())
    if (!name.empty()) names->Add(name);
}

void TActiveData::SetActiveDataInfo(const std::string& fileName, const std::string& title,
                                    const std::string& description, TSnTokenCode kind) {
  // Tests the distance object itself, because HasActiveDistanceData also needs FDataType, which is
  // only set further down.
  if (!HasActiveSequenceData() && Object(adoDistData) == nullptr) return;
  SetDataFileName(fileName);
  if (title != FDataTitle) FDataTitle = title;
  FDataDescription = description;
  // Nucleotide data with coding regions bring their own genetic code, which replaces the current
  // one. In other cases the code in use stays. The hooks must be installed before this call for
  // that to work.
  if (kind == snNucleotide && Hooks.HasCodingRegions && Hooks.HasCodingRegions() && Hooks.DataCodeTable) {
    const auto [name, table] = Hooks.DataCodeTable();
    FCodeTableName = name;
    FCodeTable = table;
  }
  ++FGeneration;
  // Assigned directly rather than through SetDataType, so the host is notified even when the new
  // data have the same kind as the old.
  FDataType = kind;
  if (FHost) FHost->ActiveDataChanged();
}

// The order matters: running readers stop first, the host then hears of the closing while the
// objects still exist, and only afterwards are the objects freed. The genetic code in use is not
// reset.
void TActiveData::CloseActiveData() {
  // Runs that read the data in place end before the data go.
  TKESTThread::StopRunning([](const TKESTThread& t) { return t.UsesActiveData(); });
  if (FHost) FHost->ActiveDataClosing();
  FDataTitle.clear();
  FDataDescription.clear();
  bool anyObject = false;
  for (const auto& o : FObjects) anyObject = anyObject || o != nullptr;
  // Objects can exist before a kind is recorded, so either one is enough to require the clean-up.
  if (FDataType != snNoToken || anyObject) {
    UI().PleaseWaitBegin("Freeing used memory. Please wait...");
    // Type and hooks go before the objects: handlers run by ProcessPendingMessages then find no
    // active data and cannot call into an object already freed.
    FDataType = snNoToken;
    Hooks = TActiveDataHooks();
    for (auto& o : FObjects) {
      if (!o) continue;
      o.reset();
      if (FHost) FHost->ProcessPendingMessages();
    }
    ShowFileName({});
    FDataFileName.clear();
    UI().PleaseWaitEnd();
  }
  // Covers the path where the block above was skipped but hooks had been installed.
  Hooks = TActiveDataHooks();
  // Any approval given for the closed data stops matching, so it cannot carry over to the data
  // opened next.
  ++FGeneration;
  if (FHost) FHost->ActiveDataChanged();
}

// False covers both a cancelled save question and having nothing to close; callers cannot tell the
// two apart from the result.
bool TActiveData::CloseDataCommand() {
  if (!HasActiveData()) return false;
  if (!IsPrototyperMode() && !AskToSaveDataSession()) return false;
  CloseActiveData();
  return true;
}

bool TActiveData::AskToCloseActiveData(bool deferClose) {
  // An approval for the current generation means the questions were already answered in this
  // outermost call, for instance in ConfirmUseActiveData before its open dialog.
  if (!HasActiveData() || ReplacementApproved()) return true;
  if (IsPrototyperMode()) {
    CloseActiveData();
    return true;
  }
  if (!AskYesNo("", "A file is already activated for analysis. Would you like to use another?")) return false;
  if (!AskToSaveDataSession()) return false;
  // Deferring only records the consent, so the old data survive if the new file cannot be read.
  if (deferClose)
    ApproveReplacement();
  else
    CloseActiveData();
  return true;
}

// Session tests pass without looking at the data, and prototyper mode loads nucleotide placeholder
// data when none are active. Otherwise the choice is between reusing the data and opening a file,
// and the remembered answer, if there is one, replaces the question.
bool TActiveData::ConfirmUseActiveData(const TDataFileInfoEvent& callback) {
  if (SessionTestMode()) return true;
  if (IsPrototyperMode()) {
    if (!HasActiveData() && FHost) FHost->ApplyPrototyperDataType(0);
    return true;
  }
  TEntryScope scope(*this);
  if (HasActiveData()) {
    bool remembered = false;
    std::string value = "False";
    bool reuse = false;
    if (GetGlobalPreference(kPrefRememberReuseData, remembered, value) && remembered) {
      // A remembered "False" skips the question and leads straight to the save question and the
      // open dialog.
      reuse = SameText(Trim(value), "True");
    } else {
      TCustomMsgRequest question = ReuseDataQuestion(FDataFileName);
      reuse = UI().CustomMessageDlg(question) == mrYes;
      // The answer is stored even with the box unticked; the flag saved beside it then makes the
      // next call ask again.
      SetGlobalPreference(kPrefRememberReuseData, question.Checked, reuse ? "True" : "False");
    }
    if (reuse) return true;
    if (!AskToSaveDataSession()) return false;
    // The data are approved for replacement but not closed, so cancelling the open dialog leaves
    // them active.
    ApproveReplacement();
  }
  // Cancelling here gives false although the old data are still active, because the user declined
  // to use them.
  return PromptForDataFile("kst", callback) && HasActiveData();
}

// Unlike ConfirmUseActiveData, declining reuse closes the data at once and opens no file, as the
// command can go on without any.
bool TActiveData::ConfirmReuseOrCloseData() {
  if (IsPrototyperMode()) return HasActiveData();
  if (!HasActiveData()) return true;
  bool remembered = false;
  std::string value = "False";
  if (GetGlobalPreference(kPrefRememberReuseData, remembered, value) && remembered) {
    if (SameText(Trim(value), "True")) return true;
    if (!AskToSaveDataSession()) return false;
    CloseActiveData();
    SetGlobalPreference(kPrefRememberReuseData, remembered, "False");
    return true;
  }
  TCustomMsgRequest question = ReuseDataQuestion(FDataFileName);
  question.WithCancel = true;
  const int answer = UI().CustomMessageDlg(question);
  if (answer == mrYes) {
    SetGlobalPreference(kPrefRememberReuseData, question.Checked, "True");
    return true;
  }
  // Every answer other than yes or no counts as a cancel and leaves data and preference untouched.
  if (answer != mrNo) return false;
  if (!AskToSaveDataSession()) return false;
  CloseActiveData();
  // Stored only after the save question has passed, so backing out there does not change the
  // remembered choice.
  SetGlobalPreference(kPrefRememberReuseData, question.Checked, "False");
  return true;
}

bool TActiveData::PromptForDataFile(const std::string& defaultExt, const TDataFileInfoEvent& callback) {
  TEntryScope scope(*this);
  TOpenDataDialogRequest request;
  request.Title = "Choose a Data File to Analyze";
  request.DefaultExt = defaultExt;
  // The first use starts in the examples folder; later ones propose the file chosen last, in its
  // own folder.
  if (OpenFolderCaption.empty()) {
    request.InitialDir = GetExamplesFolder();
  } else {
    request.FileName = ExtractFileName(OpenFolderCaption);
    request.InitialDir = ExtractFilePath(OpenFolderCaption);
  }
  const std::string native = DataFileFilterEntry("Kest file", {dffKest, dffDataSession});
  const std::string session = DataFileFilterEntry("Kest Session file", {dffDataSession, dffKest});
  const std::string rest = DataFileFilterEntry("Fasta file", {dffFasta}) + "|All files|*.*";
  request.Filter =
      (SameText(defaultExt, "kdsx") ? session + "|" + native : native + "|" + session) + "|" + rest;
  const TDataFileFormat kind = DataFileFormatOfFile(request.FileName);
  // Filter entries count from 1. A remembered FASTA file selects the third, and a format not
  // listed here selects the fourth, "All files".
  request.FilterIndex = kind == dffKest ? 1 : kind == dffDataSession ? 2 : kind == dffFasta ? 3 : 4;
  request.HelpContext = 3002;
  if (!FHost || !FHost->ExecuteOpenDataDialog(request)) return false;
  // Remembered before the replacement question, so the next dialog starts from this file even if
  // the user now declines.
  OpenFolderCaption = request.FileName;
  if (!AskToCloseActiveData(true)) return false;
  return DoOpenDataFile(request.FileName, true, callback);
}

// Each path that returns true lets the caller discard the data. Exceptions from the hooks are
// shown and become false, so a failed save keeps the data open.
bool TActiveData::AskToSaveDataSession() {
  try {
    if (!Hooks.ExplorerChanges) return true;
    const TDataExplorerChanges changes = Hooks.ExplorerChanges();
    if (!changes.SubsetChanged && !changes.ViewChanged) return true;
    // The data already come from a session file, so the changes can be written back to it without
    // asking for a new one.
    if (SameText(ExtractFileExt(FDataFileName), ".kdsx")) {
      const int answer = UI().QuestionDlg(
          "Save Data Changes?", "Would you like to save your changes back to the open KDSX session file?",
          mtCustom, {{mrYes, "Save Changes"}, {mrNo, "Discard Changes"}}, mrYes);
      return answer != mrYes || SaveDataSession(false);
    }
    // A changed subset takes precedence over a changed view when both are reported. In session
    // tests a change of view alone passes without a question.
    std::string question;
    if (changes.SubsetChanged)
      question =
          "Your data subset selection can be preserved by creating a session file. Would you like to create "
          "one?";
    else if (!SessionTestMode())
      question = "You can preserve your data view by creating a session file. Would you like to create one?";
    else
      return true;
    const int answer = UI().QuestionDlg(
        "Save Data Session?", question, mtCustom,
        {{mrYes, "Save Session..."}, {mrNo, "Close Without Saving"}, {mrCancel, "Cancel"}}, mrYes);
    if (answer == mrNo) return true;
    if (answer == mrYes) return SaveDataSession(true);
    return false;
  } catch (const std::exception& e) {
    ShowPrefixed("Application error: ", e);
    return false;
  }
}

// Raises when there are no data or no save hook; AskToSaveDataSession catches this and reports it.
bool TActiveData::SaveDataSession(bool throughExplorer) {
  if (!HasActiveSequenceData() && Object(adoDistData) == nullptr)
    throw EKestError(
        "Error: Neither Sequence data nor Distance data is present, can not save a file without data.");
  if (!Hooks.SaveSession) throw EKestError("Saving data sessions is not available in this build.");
  return Hooks.SaveSession(throughExplorer, FDataFileName);
}

// Offers translation only for nucleotide data that have coding regions but are not yet treated as
// coding. The conditions run in order: the user agrees, picks a genetic code, and only then is
// translation toggled. The result is tested afresh, so declining simply gives false.
bool TActiveData::EnsureCodingData() {
  try {
    if (HasActiveData() && !IsCodingNucleotideData() && HasActiveSequenceData() && FDataType != snProtein &&
        Hooks.HasCodingRegions && Hooks.HasCodingRegions()) {
      if (AskYesNo("",
                   "You need to specify codons for this analysis.\r\nWould you like to translate to Amino "
                   "and select "
                   "a genetic code table?") &&
          FHost && FHost->SelectGeneticCode() && Hooks.ToggleTranslation)
        Hooks.ToggleTranslation();
    }
    return IsCodingNucleotideData();
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! An error has occurred: ", e);
    return false;
  }
}

bool TActiveData::OpenFileByExtension(const std::string& fileName) {
  TEntryScope scope(*this);
  if (!IsRegularFile(fileName)) return false;
  const TDataFileFormat format = DataFileFormatForOpening(fileName);
  // A tree leaves the active data alone, and the result is false even when its window opens.
  if (format == dffNewick) {
    OpenInFileWindow(fwNewickTree, fileName);
    return false;
  }
  // Mode 2 only posts the question, so this returns false before the user has answered; false is
  // not a failure here.
  if (format == dffFasta) return OpenDataFileWithPrompt(fileName, ExtractFileExt(fileName), 2);
  // Tree sessions skip the question because they do not replace the data. Native data formats
  // defer the closing until the file is read; for other formats the active data close right away.
  if (format != dffTreeSession && !AskToCloseActiveData(IsNativeDataFormat(format))) return false;
  switch (format) {
    case dffKest:
    case dffDataSession:
      return DoOpenDataFile(fileName, true);
    case dffTreeSession:
      return OpenInFileWindow(fwTreeSession, fileName);
    case dffAlignmentSession:
      return OpenInFileWindow(fwAlignmentSession, fileName);
    default:
      return true;
  }
}

bool TActiveData::OpenDataFileWithPrompt(const std::string& fileName, const std::string& extension,
                                         int mode) {
  TEntryScope scope(*this);
  try {
    const bool openAsData = !IsPrototyperMode();
    const TDataFileFormat format = DataFileFormatForOpening(fileName, DataFileFormatOfExtension(extension));
    // Kept apart from result so that files shown in a window of their own return false: true is
    // reserved for a file that became the active data.
    bool openedDataFile = false;
    bool result = false;
    // A FASTA file asked about (mode 2) may go to the aligner: only its Analyze answer asks about the data.
    if (format == dffFasta && mode != 2 && !AskToCloseActiveData(true)) return false;
    // Aligned text formats open as the data they hold, as NEXUS does.
    if (HasDataFileFormatFlag(format, fkOpensAsData)) {
      if (!AskToCloseActiveData(true)) return false;
      result = DoOpenDataFile(fileName, openAsData);
      openedDataFile = true;
    } else if (format == dffNewick) {
      OpenInFileWindow(fwNewickTree, fileName);
    } else if (format == dffTreeSession) {
      OpenInFileWindow(fwTreeSession, fileName);
    } else if (format == dffAlignmentSession) {
      const int answer =
          UI().QuestionDlg("How would you like to open this KAS file?", "Analyze or Align File?",
                           mtInformation, OpenModeButtons(), kAnalyzeButton);
      if (answer == kAlignButton) {
        OpenInFileWindow(fwAlignmentSession, fileName);
      } else if (answer == kAnalyzeButton) {
        // Asked only after Analyze, since aligning the session does not touch the active data.
        if (!AskToCloseActiveData(true)) return false;
        result = DoOpenDataFile(fileName, true);
        openedDataFile = true;
      }
    } else if (format == dffFasta) {
      if (mode == 0) {
        result = DoOpenDataFile(fileName, true);
        openedDataFile = true;
      } else if (FHost) {
        // The lambda copies the file name because the reference passed in may be gone when the
        // posted call runs.
        FHost->PostCall([this, fileName] { AskFastaOpenMode(fileName); });
      }
    } else if (IsEditorTextFormat(format)) {
      OpenInFileWindow(fwTextEditor, fileName);
    } else if (IsTraceFileFormat(format)) {
      OpenInFileWindow(fwTraceEditor, fileName);
    } else if (AskYesNo("", "Would you like to view the file in Text editor?")) {
      OpenInFileWindow(fwTextEditor, fileName);
    }
    // Files opened in their own windows are listed as well, not just those that became data.
    if (!IsPrototyperMode() && FHost) FHost->AddRecentFile(fileName);
    if (openedDataFile && result && !IsPrototyperMode()) ShowFileName(fileName);
    return openedDataFile && result;
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! An error has occurred: ", e);
    return false;
  }
}

// Runs after the handler that posted it has returned, when that call's approval has expired, so it
// opens its own scope and asks about the active data again. It also handles its own exceptions, as
// the poster's try block no longer surrounds it.
void TActiveData::AskFastaOpenMode(const std::string& fileName) {
  TEntryScope scope(*this);
  try {
    const int answer =
        UI().QuestionDlg("How would you like to open this fasta file?", "Analyze or Align File?",
                         mtInformation, OpenModeButtons(), kAnalyzeButton);
    if (answer == kAlignButton) {
      OpenInFileWindow(fwAlignmentEditor, fileName);
    } else if (answer == kAnalyzeButton) {
      // Declining leaves the active data, the recent files and the status bar as they are.
      if (!AskToCloseActiveData(true)) return;
      if (DoOpenDataFile(fileName, true) && !IsPrototyperMode()) {
        if (FHost) FHost->AddRecentFile(fileName);
        ShowFileName(fileName);
      }
    }
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! An error has occurred: ", e);
  }
}

// Created on first use and kept until the program ends, so callers need no set-up order.
TActiveData& ActiveData() {
  static TActiveData data;
  return data;
}

IMainFormFacts& ActiveDataFacts() {
  static TActiveDataFacts facts;
  return facts;
}

std::string GetActiveDataFileName() {
  return ActiveData().DataFileName();
}

std::string GetActiveDataTitleOfMainForm() {
  return ActiveData().DataTitle();
}

// Goes through SetDataFileName, so the status bar changes together with the stored name.
void SetActiveDataFileNameOfMainForm(const std::string& fileName) {
  ActiveData().SetDataFileName(fileName);
}

}  // namespace kest
