/*
 * Lets the user edit the options of MUSCLE, ClustalW and IQ-TREE2, starting from the user's saved
 * file if there is one and from the shipped defaults if not. For the two aligners, SetupAligner
 * loads a TAppOptions form for the current DataType, ShowLoop shows it, and the result is read
 * back from the form's model as settings, as an options file or as command flags. IQ-TREE2 gets a
 * bare grid frame instead of a dialog. DataType, or IQTreeDataType with its mode flags, has to be
 * set before a setup method runs. The manager owns the form until one of the Get...Form methods
 * hands it out, after which EnsureForm builds a new one.
 */
#include "external/ui/AppLinkerOptions.h"

#include <QFileDialog>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "alignment/MuscleAlignSeam.h"
#include "analysis/ProcessPack.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "external/D_Align.h"
#include "external/MuscleLink.h"
#include "external/ui/AppOptionsDlg.h"

namespace kest {

namespace {

// Holds the one replaceable file chooser of the program; while it is empty, ChooseKaoFile opens
// the normal save dialog.
TKaoFileChooser& KaoChooser() {
  static TKaoFileChooser chooser;
  return chooser;
}

// Returns an empty string when the user cancels, which SaveKao takes as a quiet end. An installed
// chooser replaces the dialog entirely and must follow the same rule.
std::string ChooseKaoFile(QWidget* owner, const std::string& proposed) {
  if (KaoChooser()) return KaoChooser()(owner, proposed);
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("KEST Analysis Options file (*.kao)"));
  dialog.setDefaultSuffix(QStringLiteral("kao"));
  // The overwrite question is the manager's own.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDirectory(QString::fromStdString(std::filesystem::current_path().string()));
  dialog.selectFile(QString::fromStdString(proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

// The default file, extracted from the resources when missing; "" when there is none.
std::string ExtractedDefaults(const std::string& name) {
  std::string path;
  try {
    // A failed extraction counts as "no file" here, so that the callers can raise their own
    // message naming the program and the path.
    path = GetPrivateFile(name, true);
  } catch (const std::exception&) {
    return {};
  }
  // The error_code form keeps an unreadable path from throwing; it simply counts as missing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

// The default file of the aligner for the kind; raises the missing-file message.
std::string DefaultsOf(bool muscle, TSnTokenCode kind) {
  // An empty name means that the aligner has no option file for this kind. Extraction is then
  // skipped, and the message carries a placeholder where the path would stand.
  const std::string name = muscle ? MuscleDefaultsName(kind) : ClustalDefaultsName(kind);
  const std::string file = name.empty() ? std::string() : ExtractedDefaults(name);
  if (file.empty())
    throw EKestError(
        std::string(muscle ? "Missing configuration file needed for MUSCLE: "
                           : "Missing configuration file needed for Clustal: ") +
        (name.empty() ? std::string("(no option file for this data type)") : GetPrivateFilePath(name)));
  return file;
}

// The settings the MUSCLE found here has no use for are greyed and named, so that none is dropped unseen;
// each load judges them again, as the settings file may have been saved under another version. Settings for
// an options file are for a run elsewhere: all apply.
void ShowWhatTheInstalledMuscleTakes(TAppOptions& form, bool forOptionsFile) {
  // Version 0 stands for "do not judge": it results from an options-file run or from no MUSCLE
  // being found, and makes every setting below count as accepted.
  const std::string exe = forOptionsFile ? std::string() : GetMuscleExePath();
  const int version = exe.empty() ? 0 : MuscleMajorVersion(exe);
  std::vector<std::string> ignored;
  for (const auto& s : form.Frame()->Model().Settings) {
    const std::string flag = s->GetShortCmdFlag();
    // Only settings with a dash flag reach the command line; the others are left as they were
    // loaded.
    if (flag.empty() || flag[0] != '-') continue;
    const bool takes = version == 0 || MuscleTakesOption(version, flag);
    // Called for accepted settings too, so that a read-only mark stored in the loaded file by an
    // earlier version is lifted again.
    s->SetReadOnlyAndApplicable(!takes, takes);
    if (!takes) ignored.push_back(s->Name());
  }
  form.Frame()->Refresh();
  std::string note;
  if (!ignored.empty()) {
    note = "MUSCLE " + std::to_string(version) + " (" + exe + ") takes none of the settings in grey (";
    for (std::size_t i = 0; i < ignored.size(); ++i) note += (i ? ", " : "") + ignored[i];
    note += "): its runs leave them out. They apply to MUSCLE 3.";
  }
  // Set even when empty, which removes the note of an earlier load.
  form.SetNote(note);
}

// Restore Defaults: the form is reloaded from the default file and then shown again by the caller's loop.
void ReloadDefaults(TAppOptions& form, bool muscle, TSnTokenCode kind, bool forOptionsFile) {
  try {
    // DefaultsOf throws before anything is loaded, so with a missing default file the form keeps
    // its present values. The order below matters: the MUSCLE check works on the settings just
    // loaded, and the size is fitted last.
    form.LoadJsonSettings(DefaultsOf(muscle, kind), kind);
    if (muscle) ShowWhatTheInstalledMuscleTakes(form, forOptionsFile);
    form.ResizeToFitGrid();
  } catch (const std::exception& e) {
    // The handler runs inside the window's own event handling, where nothing may be thrown.
    UI().ShowErrorMessage(e.what());
  }
}

}  // namespace

// Returns the chooser that was installed before, so a caller can put it back later; an empty one
// brings the save dialog back.
TKaoFileChooser SetKaoFileChooser(TKaoFileChooser chooser) {
  std::swap(KaoChooser(), chooser);
  return chooser;
}

TApplinkOptionsManager::TApplinkOptionsManager() : OptionsForm(std::make_unique<TAppOptions>()) {}

// Defined here, where TAppOptions is a complete type, as the unique_ptr needs that to delete the
// form.
TApplinkOptionsManager::~TApplinkOptionsManager() = default;

// The pointer is null after a Get...Form call has moved the form out, so the same manager can be
// used again.
void TApplinkOptionsManager::EnsureForm() {
  if (!OptionsForm) OptionsForm = std::make_unique<TAppOptions>();
}

// Works on DataType, which the caller must have set. The default file has to exist even when a
// saved one is loaded, because Restore Defaults depends on it. Failures come as exceptions; a
// normal return is true.
bool TApplinkOptionsManager::SetupAligner(bool muscle) {
  EnsureForm();
  DefaultsFile = DefaultsOf(muscle, DataType);
  SavedFile = GetPrivateFilePath(
      SavedTwinName(muscle ? MuscleDefaultsName(DataType) : ClustalDefaultsName(DataType)));
  std::error_code ec;
  const bool saved = std::filesystem::exists(SavedFile, ec);
  OptionsForm->LoadJsonSettings(saved ? SavedFile : DefaultsFile, DataType);
  if (muscle) ShowWhatTheInstalledMuscleTakes(*OptionsForm, FForOptionsFile);
  OptionsForm->ResizeToFitGrid();
  OptionsForm->RestoreDefaultsFlag = false;
  // These handlers capture the manager, so they suit a form that the manager keeps. The Get...Form
  // methods replace them before giving the form away.
  if (muscle)
    OptionsForm->OnRestoreDefaults = [this](bool flag) { RestoreMuscleDefaults(flag); };
  else
    OptionsForm->OnRestoreDefaults = [this](bool flag) { RestoreClustalDefaults(flag); };
  return true;
}

bool TApplinkOptionsManager::SetupMuscleOptions() {
  return SetupAligner(true);
}

bool TApplinkOptionsManager::SetupClustalOptions() {
  return SetupAligner(false);
}

// mrRetry is the answer after Restore Defaults: the reloaded form is shown again until another
// button ends it. With SkipDialog the loaded settings are accepted unseen, as if OK had been
// pressed.
int TApplinkOptionsManager::ShowLoop() {
  if (SkipDialog) return mrOk;
  int result = OptionsForm->ShowModal();
  while (result == mrRetry) result = OptionsForm->ShowModal();
  return result;
}

int TApplinkOptionsManager::ShowMuscleOptions() {
  if (!SetupMuscleOptions()) throw EKestError("Failed to setup options dialog for MUSCLE alignment");
  OptionsForm->setWindowTitle(QStringLiteral("MUSCLE Alignment Options"));
  OptionsForm->SetHelpContext(DataType == snProtein ? 2029 : 2028);
  const int result = ShowLoop();
  // Saved only after OK, to the file that the next SetupAligner prefers over the defaults;
  // cancelling leaves the earlier choice in place. The skipped dialog also answers mrOk and so
  // writes too.
  if (result == mrOk) WriteFileAtomically(SavedFile, OptionsForm->Frame()->Model().ToJson().dump() + "\n");
  return result;
}

int TApplinkOptionsManager::ShowClustalOptions() {
  if (!SetupClustalOptions()) throw EKestError("Failed to setup options dialog for Clustal alignment");
  OptionsForm->setWindowTitle(QStringLiteral("ClustalW Alignment Options"));
  // The chosen values stay in the form, from where SaveKao reads them.
  return ShowLoop();
}

// The flag is ignored. DataType is read when the button is pressed, so the defaults match the kind
// the form was last set up for.
void TApplinkOptionsManager::RestoreMuscleDefaults(bool) {
  ReloadDefaults(*OptionsForm, true, DataType, FForOptionsFile);
}

void TApplinkOptionsManager::RestoreClustalDefaults(bool) {
  ReloadDefaults(*OptionsForm, false, DataType, FForOptionsFile);
}

// The output is cleared and filled with "name=value" lines only after OK; on cancel it keeps its
// old content.
bool TApplinkOptionsManager::GetMuscleOptions(std::vector<std::string>& settings, TSnTokenCode kind) {
  DataType = kind;
  if (ShowMuscleOptions() != mrOk) return false;
  settings.clear();
  for (const auto& s : OptionsForm->Frame()->Model().Settings)
    settings.push_back(s->Name() + "=" + s->GetStringValue());
  return true;
}

std::unique_ptr<TAppOptions> TApplinkOptionsManager::GetMuscleOptionsForm(TSnTokenCode kind) {
  DataType = kind;
  if (!SetupMuscleOptions()) throw EKestError("Failed to setup options dialog for MUSCLE alignment");
  OptionsForm->setWindowTitle(QStringLiteral("MUSCLE Alignment Options"));
  OptionsForm->SetHelpContext(kind == snProtein ? 2029 : 2028);
  // The handed-out form outlives the manager: its restore handler must not reach back into it.
  OptionsForm->OnRestoreDefaults = [form = OptionsForm.get(), kind](bool) {
    ReloadDefaults(*form, true, kind, false);
  };
  // Leaves OptionsForm null; the next setup creates a fresh form through EnsureForm.
  return std::move(OptionsForm);
}

std::unique_ptr<TAppOptions> TApplinkOptionsManager::GetClustalOptionsForm(TSnTokenCode kind) {
  DataType = kind;
  if (!SetupClustalOptions()) throw EKestError("Failed to setup options dialog for Clustal alignment");
  // Same arrangement as for MUSCLE: the handler depends on the form and a copied kind, not on the
  // manager.
  OptionsForm->OnRestoreDefaults = [form = OptionsForm.get(), kind](bool) {
    ReloadDefaults(*form, false, kind, false);
  };
  return std::move(OptionsForm);
}

// Shows the options, asks for a file name and writes the options text there. Cancelling at any of
// the questions ends it without writing the options file, and exceptions end in a message here and
// do not reach the caller.
void TApplinkOptionsManager::SaveKao(bool muscle, TSnTokenCode kind) {
  try {
    DataType = kind;
    EnsureForm();
    // Has to be set before the dialog is set up, since SetupAligner passes it to the MUSCLE check
    // to keep all settings available.
    FForOptionsFile = true;
    const int result = muscle ? ShowMuscleOptions() : ShowClustalOptions();
    if (result != mrOk) return;
    const std::vector<TProcessType> codes = {ppAlign, muscle ? ppMuscle : ppClustalW};
    const std::vector<std::string> text = OptionsForm->GetAnalysisOptionsText(codes);
    const std::string proposed =
        std::string(muscle ? "muscle_align_" : "clustal_align_") + TokenCodeToString(kind) + ".kao";
    const std::string file = ChooseKaoFile(OptionsForm.get(), proposed);
    if (file.empty()) return;
    const std::filesystem::path target(file);
    std::error_code ec;
    // A bare file name has no parent path and goes to the current directory; a missing folder in a
    // longer path is created.
    if (target.has_parent_path() && !std::filesystem::exists(target.parent_path(), ec))
      ForceDirectories(target.parent_path().string());
    // Cancel is the default button, and any answer but OK leaves the existing file alone.
    if (std::filesystem::exists(target, ec) &&
        UI().MessageDlg("The specified file already exists.", "Are you sure you want to overwrite it?",
                        mtConfirmation, {mbOK, mbCancel}, mbCancel) != mrOk)
      return;
    TStringList lines;
    lines.AddStrings(text);
    WriteFileAtomically(file, lines.Text());
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TApplinkOptionsManager::SaveMuscleOptionsToKao(TSnTokenCode kind) {
  SaveKao(true, kind);
}

void TApplinkOptionsManager::SaveClustalOptionsToKao(TSnTokenCode kind) {
  SaveKao(false, kind);
}

// Has two ways to fail: false when no mode is set or no option file fits the data type, and an
// exception when the file is known but cannot be extracted. If both modes are set, the model
// selection file is used.
bool TApplinkOptionsManager::SetupIQTreeOptions() {
  if (!IsModelSelection && !IsTreeInference) return false;
  const std::string name = IQTreeDefaultsName(IQTreeDataType, IsModelSelection);
  if (name.empty()) return false;
  DefaultsFile = ExtractedDefaults(name);
  if (DefaultsFile.empty())
    throw EKestError("Missing configuration file needed for IQ-TREE2: " + GetPrivateFilePath(name));
  SavedFile = GetPrivateFilePath(SavedTwinName(name));
  return true;
}

// Accepts exactly "DNA", "AA" and "CODON"; any other string, including an empty or lower-case one,
// throws. The caller owns the returned frame.
std::unique_ptr<TOptionsGridFrame> TApplinkOptionsManager::GetIQTreeOptionsFrame(
    const std::string& dataType, std::function<void()> handler) {
  IQTreeDataType = dataType;
  if (dataType == "DNA")
    DataType = snNucleotide;
  else if (dataType == "AA")
    DataType = snProtein;
  else if (dataType == "CODON")
    DataType = snCoding;
  else
    throw EKestError("Application Error - invalid data type string: " + dataType);
  if (!SetupIQTreeOptions()) throw EKestError("Application Error: missing IQ-TREE2 settings files");
  auto frame = std::make_unique<TOptionsGridFrame>();
  // Installed before the load below, so that the first load is reported as well.
  if (handler) frame->Model().OnSettingsLoaded = [handler](const TSettingList&) { handler(); };
  std::error_code ec;
  // A saved file wins over the defaults, as with the aligners.
  frame->LoadSettingsFromJsonFile(std::filesystem::exists(SavedFile, ec) ? SavedFile : DefaultsFile,
                                  DataType);
  return frame;
}

void InstallMuscleOptionsAsker() {
  SetMuscleOptionsAsker(
      [](TMuscleDataType type, const std::string& geneticCode, std::vector<std::string>& options) {
        // Each question gets its own manager and form, both gone when the lambda returns. On
        // cancel it returns false and leaves options untouched.
        TApplinkOptionsManager manager;
        manager.DataType = type;
        if (manager.ShowMuscleOptions() != mrOk) return false;
        TStringList settings;
        std::string code = geneticCode;
        for (const auto& s : manager.Form()->Frame()->Model().Settings) {
          settings.Add(s->Name() + "=" + s->GetStringValue());
          // A genetic code chosen in the dialog replaces the one passed in; without such a setting
          // the passed one stays.
          if (s->Name() == "Genetic Code") code = s->GetStringValue();
        }
        options = MuscleOptionFlags(settings, type);
        // Appended after the flags, and only for the two coding types; this entry is "name=value"
        // text and not a dash flag.
        if (type == snCodingDna || type == snCoding) options.push_back("Genetic Code Table=" + code);
        return true;
      });
}

}  // namespace kest
