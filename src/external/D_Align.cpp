/*
 * Aligns the loaded sequences with MUSCLE, run as an external program, or with the ClustalW
 * component, for workflow requests and for placement analyses. LoadAlignerInput makes one current
 * TD_Align; AlignExecute passes it to the workflow element or to the Finishing list and starts a
 * run that comes back through MuscleThreadDone or ClustalWDone into RunEnded. Workers call
 * AlignHere instead, which returns only when the run is over. MUSCLE results replace Sequences,
 * while ClustalW results stay in the component, so code that reads a result has to know which
 * program ran. FRunning marks a run in progress and keeps its aligner from being pruned.
 */
#include "external/D_Align.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "alignment/MuscleAlignSeam.h"
#include "alignment/clustalw/ClustalW.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/OptionCaptions.h"
#include "analysis/OptionsGridModel.h"
#include "analysis/ProcessPack.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/StringUtils.h"
#include "core/SystemMemory.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "data/NativeTaxonName.h"
#include "external/MuscleLink.h"
#include "formats/DataFileInfo.h"
#include "formats/FormatConvertToKest.h"
#include "formats/KestAlignmentFileLoader.h"
#include "shell/MainFormFacts.h"
#include "shell/UsageReporter.h"

namespace kest {

using ordered_json = nlohmann::ordered_json;

namespace {

// The slot owns the aligner and is empty before the first load and after a handover, so callers of
// D_Align must expect null.
std::unique_ptr<TD_Align>& Current() {
  static std::unique_ptr<TD_Align> aligner;
  return aligner;
}

// Aligners no longer current (requests without a workflow, freed ones) wait here until their run and its
// threads have ended: freeing one on the window thread must never wait for a thread that waits for it.
std::vector<std::unique_ptr<TD_Align>>& Finishing() {
  static std::vector<std::unique_ptr<TD_Align>> list;
  return list;
}

void PruneFinished() {
  std::erase_if(Finishing(), [](const std::unique_ptr<TD_Align>& a) {
    // FRunning alone is not enough: the ClustalW thread reports its end through ClustalWDone and
    // may still be leaving after the flag was cleared.
    const TClustalWThread* t = a->ClustalW->Thread();
    return !a->Running() && (!t || t->Finished());
  });
}

TAlignmentElementResolver& Resolver() {
  static TAlignmentElementResolver resolver;
  return resolver;
}

std::string Setting(const TProcessPack& pack, const std::string& name) {
  // An absent name and an empty value both give an empty string; HasSetting tells them apart.
  const int i = pack.Settings.IndexOfName(name);
  return i < 0 ? std::string() : pack.Settings.ValueFromIndex(i);
}

bool HasSetting(const TProcessPack& pack, const std::string& name) {
  return pack.Settings.IndexOfName(name) >= 0;
}

// The first of the names the settings hold; option files and requests spell some names differently.
bool FindSetting(const TProcessPack& pack, std::initializer_list<const char*> names, std::string& value) {
  for (const char* n : names)
    if (HasSetting(pack, n)) {
      value = Setting(pack, n);
      return true;
    }
  return false;
}

bool IsCodingPack(const TProcessPack& pack) {
  return SameText(Setting(pack, "containsCodingNuc"), "True");
}

bool IsNucleotideLetter(char up) {
  return std::strchr("ABCDGHKMRSTUVWY", up) != nullptr;
}

bool IsAminoLetter(char up) {
  return std::strchr("ACDEFGHIKLMNPQRSTVWY", up) != nullptr;
}

double PeakMemoryMBNow() {
  return static_cast<double>(PeakProcessMemoryBytes()) / 1048576.0;
}

// The MUSCLE word of a pick-list item: the value part of the item's flag ("-cluster1=upgma" -> "upgma").
std::string PickListWord(const TPickListAnalysisSetting& pick, const std::string& item) {
  const std::vector<std::string> items = pick.GetItems();
  const std::vector<std::string> flags = SplitOnChar(pick.FLongCmdFlagPickList, ',', false).ToVector();
  // Items and flags belong together by position, so the two lists must keep the same order; an
  // item without a partner is not considered.
  for (size_t i = 0; i < items.size() && i < flags.size(); ++i) {
    const std::string flag = Trim(flags[i]);
    const size_t eq = flag.find('=');
    const std::string word = eq == std::string::npos ? flag : flag.substr(eq + 1);
    // The request may carry the item as shown or the program's own word.
    if (SameText(Trim(items[i]), item) || SameText(word, item)) return word;
  }
  // An empty word means the item is not on offer, which MuscleOptionFlags turns into an error.
  return {};
}

}  // namespace

TAlignmentElementResolver SetAlignmentElementResolver(TAlignmentElementResolver resolver) {
  // After the swap the parameter holds the former resolver, which is returned so that a caller can
  // put it back.
  std::swap(Resolver(), resolver);
  return resolver;
}

TD_Align* D_Align() {
  return Current().get();
}

void FreeAligner() {
  // Moved rather than destroyed: an idle aligner goes at once in the pruning below, a running one
  // when a later call finds it finished.
  if (Current()) Finishing().push_back(std::move(Current()));
  PruneFinished();
}

void LoadAlignerInput(const std::string& fileName, TSnTokenCode dataKind) {
  PruneFinished();
  // While an aligner is current a second load does nothing; FreeAligner has to release the old one
  // before other data can be loaded.
  if (Current()) return;
  Current() = std::make_unique<TD_Align>();
  std::string ext = LowerCase(std::filesystem::path(fileName).extension().string());
  if (ext == ".kas" || ext == ".kasx")
    throw EKestError(
        "PROGRAMING ERROR: This function should not be used to re-load an Alignment Session file");
  if (ext == ".kst")
    Current()->LoadNativeFile(fileName);
  else
    Current()->LoadForeignFile(fileName, dataKind);
}

void SetAlignerCodeTable(const std::string& codeTableName) {
  if (!D_Align() || !D_Align()->Sequences) throw EKestError("You must first load data for alignment");
  D_Align()->Sequences->CodeTable = codeTableName;
}

// Guesses the data type from the letters. The nucleotide set is tested first, so A, C, G and T
// count as nucleotides although they are amino acid letters too; gaps and other signs count for
// neither.
bool RowsLookNucleotide(const std::vector<std::string>& rows) {
  int64_t nucleotides = 0, aminoAcids = 0;
  for (const std::string& row : rows)
    for (char c : row) {
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (IsNucleotideLetter(up))
        ++nucleotides;
      else if (IsAminoLetter(up))
        ++aminoAcids;
    }
  // True when amino acid letters make up less than a tenth of those counted: 95 nucleotides and 5
  // amino acids give 45 < 95, but 90 and 10 give 90 < 90, which is false. Rows without letters
  // give 0 < 0 and so count as protein.
  return 9 * aminoAcids < nucleotides;
}

// The start time is that of the aligner's creation, so the reported execution time includes
// loading the data.
TD_Align::TD_Align()
    : StartTime(Now()),
      ClustalW(std::make_unique<TClustalW>()),
      Sequences(std::make_unique<TSequenceList>()) {}

TD_Align::~TD_Align() = default;

void TD_Align::LoadNativeFile(const std::string& fileName) {
  // A private loader: the windowless aligner leaves the main window's data alone.
  TKestAlignmentFileLoader loader(fileName, false);
  TDataFileInfo preset(fileName);
  preset.SetDataType(snNucleotide);
  preset.SetMissingSym('?');
  preset.SetIdenticalSym('.');
  preset.SetGapSym('-');
  loader.SetPresetFileInfo(preset);
  loader.SetPresetSettings(true);
  bool ok = false;
  // A loader that returns false and one that raises end in the same error, and Sequences is
  // replaced only after a good load.
  try {
    ok = loader.LoadFile();
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) throw EKestError("Failed to parse input KEST file");
  Sequences = loader.CopySequences();
}

// Replaces Sequences with the converted rows. A format that cannot be converted raises, while a
// file without rows returns false and leaves an empty list.
bool TD_Align::LoadForeignFile(const std::string& fileName, TSnTokenCode dataKind) {
  TFormatConvertToKest converter(fileName);
  converter.DetectFormat(true);
  converter.ConvertOrRaise();
  Sequences = std::make_unique<TSequenceList>();
  std::vector<std::string> rows;
  for (int i = 0; i < converter.Sequences.Count(); ++i) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = converter.Sequences.Names(i);
    CleanTaxonName(s->SeqName);
    s->SeqData = converter.Sequences.ValueFromIndex(i);
    rows.push_back(s->SeqData);
    Sequences->Add(std::move(s));
  }
  if (rows.empty()) return false;
  // Without a stated kind the letters decide, and data taken for DNA are also marked as
  // protein-coding; a stated kind sets only IsDNA.
  if (dataKind == snNoToken) {
    Sequences->IsDNA = RowsLookNucleotide(rows);
    Sequences->IsProteinCoding = Sequences->IsDNA;
  } else if (dataKind == snNucleotide || dataKind == snCoding) {
    Sequences->IsDNA = true;
  } else {
    Sequences->IsDNA = false;
  }
  return true;
}

// Looked up anew from the request's owner on each call; null for a request without an owner or
// when no resolver is installed, and callers then go on without a workflow.
IAlignmentElement* TD_Align::Element() const {
  if (!Pack || !Pack->Owner || !Resolver()) return nullptr;
  return Resolver()(Pack->Owner);
}

void TD_Align::AlignExecute(TProcessPack& pack) {
  if (!D_Align()) throw EKestError("You must first load data for alignment");
  NoteRunStatus("Status", "Alignment settings:");
  for (int i = 0; i < pack.Settings.Count(); ++i)
    NoteRunStatus("Status",
                  PadWithSpaces(pack.Settings.Names(i), 35) + " : " + pack.Settings.ValueFromIndex(i));
  FCoding = IsCodingPack(pack);
  // The request is only borrowed. ReadMuscleResults and RunEnded still read it through this
  // pointer, so it must outlive the run.
  Pack = &pack;
  if (IAlignmentElement* e = Element()) {
    e->KeepAligner(*this);
  } else if (Current().get() == this) {
    // Without a workflow element the Finishing list becomes the owner before the run starts. Only
    // the pointer moves, so this object stays where it is, and the current slot is free for the
    // next load.
    Finishing().push_back(std::move(Current()));
  }
  if (pack.At(1) == ppMuscle)
    MuscleAlignExecute(pack, false, nullptr);
  else if (pack.At(1) == ppClustalW)
    ClustalWAlignExecute(pack);
}

// Turns the request's settings into MUSCLE flags, checking each value against the option file of
// the data kind. A "Gap Open" of "-2.9" becomes "-gapopen=-2.9" if the file's range allows it, and
// a pick-list item becomes the program's own word. An invalid value raises, so the run does not
// start with it.
std::vector<std::string> MuscleOptionFlags(const TStringList& settings, TSnTokenCode dataKind) {
  struct TRow {
    std::vector<const char*> Names;  // the request's name first, then the option file's
    const char* Flag;
  };
  static const std::vector<TRow> rows = {
      {{"Gap Open"}, "-gapopen"},
      {{"Gap Extend"}, "-gapextend"},
      {{"Max Memory in MB"}, "-maxmb"},
      {{"Max Iterations"}, "-maxiters"},
      {{"Clustering Method (Iteration 1,2)", "Cluster Method (Iterations 1,2)"}, "-cluster1"},
      {{"Clustering Method (Other Iterations)", "Cluster Method (Other Iterations)"}, "-cluster2"},
      {{"Min Diag Length (lambda)", "Min Diag Length (Lambda)"}, "-diaglength"},
      {{"Hydrophobicity Multiplier"}, "-hydrofactor"},
  };
  TOptionsGridModel model;
  const std::string name = MuscleDefaultsName(dataKind);
  const std::string file = name.empty() ? std::string() : GetPrivateFile(name, true);
  // A data kind without an option file gives an empty name and fails here as well.
  if (file.empty() || !std::filesystem::exists(file))
    throw EKestError("Missing configuration file needed for MUSCLE: " + file);
  model.LoadSettingsFromJsonFile(file, dataKind);
  std::vector<std::string> flags;
  for (const TRow& row : rows) {
    int index = -1;
    // The first spelling the request holds wins. A setting the request does not carry yields no
    // flag.
    for (const char* n : row.Names)
      if (index < 0) index = settings.IndexOfName(n);
    if (index < 0) continue;
    const std::string name = settings.Names(index);
    const std::string value = Trim(settings.ValueFromIndex(index));
    // A setting the installed MUSCLE does not take, greyed in its dialog.
    if (value == NotApplicableStr) continue;
    // The option file is searched under each spelling again, since it may use another one than the
    // request does.
    const TAnalysisSetting* option = nullptr;
    for (const char* n : row.Names)
      if (!option)
        for (const auto& s : model.Settings)
          if (SameText(s->Name(), n)) option = s.get();
    std::string word = value;
    bool valid = true;
    if (const auto* i = dynamic_cast<const TIntegerAnalysisSetting*>(option)) {
      int32_t v = 0;
      valid = TryStrToInt(value, v) && i->IsValidValue(v);
    } else if (const auto* f = dynamic_cast<const TFloatAnalysisSetting*>(option)) {
      Extended v = 0;
      valid = TryStrToFloat(value, v) && f->IsValidValue(v);
    } else if (const auto* p = dynamic_cast<const TPickListAnalysisSetting*>(option)) {
      // Being found in the list is the check for a pick-list value; there is no range to test.
      word = PickListWord(*p, value);
      valid = !word.empty();
    } else {
      // Options the data kind's file does not offer (the hydrophobicity factor of nucleotide runs).
      continue;
    }
    if (!valid) throw EKestError("invalid value for the MUSCLE option \"" + name + "\": " + value);
    flags.push_back(std::string(row.Flag) + "=" + word);
  }
  return flags;
}

// Records the arguments for the run summary: "-gapopen=-2.9" becomes the key "gapopen" with the
// value "-2.9". Only the first "=" splits, an entry without one gets an empty value, and a
// repeated flag keeps its last value. The log file argument is left out.
ordered_json MuscleArgsToJson(const std::vector<std::string>& args) {
  ordered_json o = ordered_json::object();
  o[AnalysisCaption] = "Sequence Alignment";
  o[StatisticalMethodCaption] = "MUSCLE";
  for (const std::string& a : args) {
    const size_t eq = a.find('=');
    std::string name = Trim(a.substr(0, eq));
    if (SameText(name, "-log")) continue;
    if (!name.empty() && name[0] == '-') name.erase(0, 1);
    o[name] = eq == std::string::npos ? std::string() : Trim(a.substr(eq + 1));
  }
  return o;
}

std::unique_ptr<TMuscleLink> TD_Align::MakeMuscleLink(TProcessPack& pack) {
  auto link = std::make_unique<TMuscleLink>();
  const std::string datatype = Setting(pack, "datatype");
  // Coding data set IscDNA and leave IsDNA false even when the request says snNucleotide, so the
  // two flags are not both on.
  link->IsDNA = SameText(datatype, "snNucleotide") && !FCoding;
  link->IscDNA = FCoding;
  link->IsProtein = SameText(datatype, "snProtein");
  link->OutputFile = MuscleResultFileName();
  link->InputFile = MuscleInputFileName();
  // The link writes the rows itself, named by their place.
  link->SettingsOnly = true;
  const TSnTokenCode kind = FCoding ? snCoding : (link->IsDNA ? snNucleotide : snProtein);
  // A profile alignment for a PhyloQ request takes none of the request's options.
  if (!(pack.ContainsProcessType(ppProfileAlignment) && pack.ContainsProcessType(ppPhyloQ)))
    link->Options = MuscleOptionFlags(pack.Settings, kind);
  // The link works on its own copy; the aligner's list stays unaligned until ReadMuscleResults
  // stores the result.
  auto copy = std::make_unique<TSequenceList>();
  copy->Assign(*Sequences);
  link->SetSequences(std::move(copy));
  return link;
}

// Starts MUSCLE on a thread behind its own progress window and returns at once; the result arrives
// in ReadMuscleResults and the end in MuscleThreadDone. All checks come before FRunning is set, so
// a refused request leaves the aligner idle.
void TD_Align::MuscleAlignExecute(TProcessPack& pack, bool alignCodons, TAnalysisInfo* phyloQInfo) {
  Pack = &pack;
  AlignCodons = alignCodons;
  const std::string exe = GetMuscleExePath();
  if (exe.empty() || !std::filesystem::exists(exe))
    throw EKestError(
        "KEST installation appears to be corrupted, as critical MUSCLE files are missing.  Please reinstall "
        "KEST.");
  if (!Sequences || Sequences->Count() < 2)
    throw EKestError("At least two sequences need to be provided for alignment.");
  if (pack.ContainsProcessType(ppPhyloQ) && !phyloQInfo)
    throw EKestError("For PhyloQ analysis, PhyloQMAI cannot be nil");
  const std::string temp = GetPrivateFilePath("Private/temp/");
  if (!ForceDirectories(temp))
    throw EKestError("unable to create temp directory needed for MUSCLE Alignment: " + temp);
  auto link = MakeMuscleLink(pack);
  TMuscleLink* l = link.get();
  // The link owns this handler, so the plain pointer to the link cannot outlive it. The handler
  // also captures this aligner, which therefore has to stay alive during the run.
  link->OnFinished = [this, l](TAppLink&) { ReadMuscleResults(*l); };
  FWarnings.clear();
  FLastError.clear();
  FSucceeded = false;
  FUsedClustalW = false;
  // Set before the launch, because the thread could end before LaunchMuscleThread returns and its
  // end handler clears the flag.
  FRunning = true;
  FProgress = std::make_unique<TRuntimeProgress>();
  FProgress->SetDialogCaption("MUSCLE");
  std::string error;
  if (!LaunchMuscleThread(
          std::move(link), *FProgress, [this](TMuscleLinkThread& t) { MuscleThreadDone(t); }, error)) {
    FRunning = false;
    throw EKestError(error);
  }
}

// Merges the program's output with the input rows and stores the aligned rows and their names in
// Sequences. A stopped run, an error found in the log or a failed merge leaves Sequences as it
// was.
void TD_Align::ReadMuscleResults(TMuscleLink& link) {
  if (link.ExitCode.load() == kAbortExitCode || link.GetCancelled()) return;
  link.CheckLog();
  if (link.ErrorKind != akNone) return;
  std::ifstream in(link.OutputFile, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  const int32_t count = Sequences->Count();
  std::vector<std::string> names, rows;
  // The names and residues are taken before the list changes, because the merge needs the input as
  // it was given to the program.
  for (int32_t i = 0; i < count; ++i) {
    names.push_back(Sequences->GetItems(i)->SeqName);
    rows.push_back(Sequences->GetItems(i)->GetSeqData());
  }
  const bool phyloQ = Pack && Pack->ContainsProcessType(ppPhyloQ);
  // A profile alignment also returns its target.
  TMuscleMerge merged;
  try {
    // The last argument is the number of extra rows to accept: one for PhyloQ, whose target is not
    // in the list, otherwise none.
    merged = MergeMuscleResult(text, names, rows, link.ReplacedCharacters, link.IsDNA, phyloQ ? 1 : 0);
  } catch (const std::exception& e) {
    // The link calls this again after a throw; the data stay as they were.
    link.AddLog(e.what());
    link.ErrorKind = akNotCompleted;
    return;
  }
  for (const std::string& m : merged.Messages) link.AddMessage(m);
  std::vector<std::string>& headers = merged.Names;
  std::vector<std::string>& residues = merged.Rows;
  // Coding data come back as aligned amino acids, so the list is translated before these rows are
  // stored and turned back into codons afterwards. Storing them in the untranslated list would mix
  // the two kinds.
  if (link.IscDNA) Sequences->Translate();
  // With 5 rows in the list and 6 returned, the first 5 replace the list's rows and the sixth is
  // added as the target. ProfileAlignWithMuscle relies on the target being last.
  if (phyloQ && static_cast<int32_t>(residues.size()) == count + 1) {
    for (int32_t i = 0; i < count; ++i) {
      Sequences->GetItems(i)->SetSeqData(residues[static_cast<size_t>(i)]);
      Sequences->GetItems(i)->SeqName = headers[static_cast<size_t>(i)];
    }
    auto target = std::make_unique<TSequence>();
    target->SeqName = headers.back();
    target->SeqData = residues.back();
    Sequences->Add(std::move(target));
  } else {
    // The second bound covers a result with fewer rows than the list.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(residues.size()); ++i) {
      Sequences->GetItems(i)->SetSeqData(residues[static_cast<size_t>(i)]);
      Sequences->GetItems(i)->SeqName = headers[static_cast<size_t>(i)];
    }
  }
  // Status and percent are relayed only for ordinary alignments with a status handler; PhyloQ runs
  // stay quiet here.
  auto status = [&](const std::string& text, int percent) {
    if (phyloQ || !link.OnStatusInfo) return;
    if (!text.empty()) link.OnStatusInfo("Status", text);
    if (link.OnPercent) link.OnPercent(percent);
  };
  status("", 100);
  if (link.IscDNA) {
    status("Untranslating MUSCLE Results...", 10);
    Sequences->UnTranslate();
    status("", 100);
  }
  if (!Pack || !Pack->HasProcessType(ppProfileAlignment)) {
    status("Writing alignment file...", 10);
    status("", 100);
    status("MUSCLE alignment completed successfully!", 100);
  }
}

void TD_Align::MuscleThreadDone(TMuscleLinkThread& thread) {
  TMuscleLink* link = thread.Link();
  if (FProgress) {
    FProgress->SetThread(nullptr);
    FProgress->Hide();
  }
  std::vector<std::string> args;
  // The arguments are built again from the same options, for the summary only.
  if (link) link->GetCommandLineArgs(&link->Options, args);
  ordered_json settings = MuscleArgsToJson(args);
  settings["Align by codons"] = AlignCodons ? "True" : "False";
  // Reported before the outcome is looked at, so stopped and failed runs are included, and before
  // RunEnded, after which this aligner may no longer exist.
  FinishRun(settings);
  FWarnings = link ? link->Messages : std::vector<std::string>();
  // A missing link counts as cancelled, which also guards the later uses of its state.
  const bool cancelled = !link || link->GetCancelled() || link->ExitCode.load() == kAbortExitCode;
  if (cancelled) {
    RunEnded(false, "user cancelled", true);
  } else if (!thread.Success()) {
    std::string message = thread.GetMessagesText();
    if (link)
      for (const std::string& l : link->Log) message += l + "\n";
    RunEnded(false, Trim(message), false);
  } else {
    RunEnded(true, {}, false);
  }
}

// The common end of the threaded runs: it stores the outcome, wakes a waiting AlignHere, and then
// tells the workflow element. With quiet set, a failure still reaches the element but shows no
// message.
void TD_Align::RunEnded(bool succeeded, const std::string& message, bool quiet) {
  FSucceeded = succeeded;
  FLastError = message;
  // Before the waiting worker goes on: its next alignment sets the request anew.
  IAlignmentElement* element = Element();
  {
    // Cleared under the lock that AlignHere waits with; otherwise the change could fall between
    // its test of the flag and its sleep, and the wake-up would be lost.
    std::lock_guard<std::mutex> lock(FWaitLock);
    FRunning = false;
  }
  FWaitDone.notify_all();
  if (!succeeded) {
    if (element) element->SetFailed(message);
    if (!quiet) UI().ShowErrorMessage(message);
  } else if (element) {
    // Last: the element may free the aligner.
    element->AlignmentDone(*this);
  }
}

// Copies the request's settings into the ClustalW component. A setting that is absent leaves the
// component's value alone, so a value from an earlier run of the same aligner stays in force.
// Coding sequences are translated here and then aligned as proteins.
void TD_Align::ApplyClustalWSettings(TProcessPack& pack) {
  // The end handler is taken off while the component is set up; ClustalWAlignExecute installs it
  // again before the start.
  ClustalW->OnTerminate = nullptr;
  const std::string kind = Setting(pack, "DataType");
  auto number = [&](std::initializer_list<const char*> names, double& target) {
    std::string v;
    if (FindSetting(pack, names, v)) target = StrToFloat(Trim(v));
  };
  auto whole = [&](std::initializer_list<const char*> names, int32_t& target) {
    std::string v;
    if (FindSetting(pack, names, v)) target = StrToInt(Trim(v));
  };
  auto onOff = [&](std::initializer_list<const char*> names, bool& target) {
    std::string v;
    // Only the exact word "ON" switches an option on; other text, including "on" or "True",
    // switches it off.
    if (FindSetting(pack, names, v)) target = Trim(v) == "ON";
  };
  if ((kind == "DNA" || kind == "snNucleotide") && !FCoding) {
    ClustalW->IsDNA = true;
    number({"DNAPWGapOpeningPenalty"}, ClustalW->DNAPWGapOpenPenalty);
    number({"DNAPWGapExtensionPenalty"}, ClustalW->DNAPWGapExtendPenalty);
    number({"DNAMAGapOpeningPenalty"}, ClustalW->DNAGapOpenPenalty);
    number({"DNAMAGapExtensionPenalty"}, ClustalW->DNAGapExtendPenalty);
    std::string m;
    // The matrix may come under the settings name or the dialog caption, and as the program's word
    // or the item shown, "ClustalW (1.6)". Any other value raises.
    if (FindSetting(pack, {"DNAWeightMatrix", "DNA Weight Matrix"}, m)) {
      m = Trim(m);
      if (SameText(m, "iub"))
        ClustalW->DNAMatrix = iub;
      else if (SameText(m, "clustalw") || m == "ClustalW (1.6)")
        ClustalW->DNAMatrix = clustalw;
      else
        throw EKestError("invalid DNA weight matrix: " + m);
    }
    number({"TransitionWeightNEdit"}, ClustalW->TransitionWeight);
  } else {
    if ((kind == "cDNA" || kind == "snNucleotide") && FCoding) {
      // The code table must be in place before Translate, which reads the codons by it.
      Sequences->CodeTable = Setting(pack, "GeneticCodeTable");
      Sequences->Translate();
    }
    ClustalW->IsDNA = false;
    number({"ProteinPWGapOpeningPenalty"}, ClustalW->ProteinPWGapOpenPenalty);
    number({"ProteinPWGapExtensionPenalty"}, ClustalW->ProteinPWGapExtendPenalty);
    number({"ProteinMAGapOpeningPenalty"}, ClustalW->ProteinGapOpenPenalty);
    number({"ProteinMAGapExtensionPenalty"}, ClustalW->ProteinGapExtendPenalty);
    std::string m;
    if (FindSetting(pack, {"ProteinWeightMatrix"}, m)) {
      const std::string w = LowerCase(Trim(m));
      const std::map<std::string, TProteinMatrix> names = {
          {"blosum", blosum}, {"pam", pam}, {"gonnet", gonnet}, {"identity", identity}};
      const auto it = names.find(w);
      if (it == names.end()) throw EKestError("invalid protein weight matrix: " + m);
      ClustalW->ProteinMatrix = it->second;
    }
    onOff({"Residue-specificPenalties"}, ClustalW->ResidueSpecificPenalty);
    onOff({"HydrophillicPenalties"}, ClustalW->HydrophilicPenalty);
    whole({"GapSeperationDistance"}, ClustalW->GapSeparationDistance);
    onOff({"EndGapSeperation"}, ClustalW->EndGapSeparation);
  }
  onOff({"UseNegativeMatrix"}, ClustalW->UseNegativeMatrix);
  whole({"DelayDivergentCutoff"}, ClustalW->DivergentCutoff);
  std::string keep;
  if (FindSetting(pack, {"KeepPredefinedGaps"}, keep)) {
    keep = Trim(keep);
    // The request says whether gaps are kept, the component whether they are reset, so the sense
    // is turned round: "0" or "False" gives true, other values give false.
    ClustalW->ResetGaps = keep == "0" || SameText(keep, "False");
  }
  std::string tree;
  if (FindSetting(pack, {"GuideTree"}, tree)) ClustalW->GuideTreeFile = tree;
}

// Starts ClustalW on the component's thread; the end arrives in ClustalWDone. Unlike the MUSCLE
// path, a failure to start is not raised but stored, passed to the element and shown, so a caller
// has to look at the outcome.
void TD_Align::ClustalWAlignExecute(TProcessPack& pack) {
  Pack = &pack;
  IAlignmentElement* element = Element();
  try {
    if (!Sequences || Sequences->Count() < 2)
      throw EKestError("At least two sequences need to be provided for alignment.");
    FCoding = IsCodingPack(pack);
    ApplyClustalWSettings(pack);
    if (element && pack.ProgressReceiver) ClustalW->SetProgressReceiver(pack.ProgressReceiver);
    std::vector<std::string> rows, names;
    for (int32_t i = 0; i < Sequences->Count(); ++i) {
      rows.push_back(Sequences->GetItems(i)->GetSeqData());
      names.push_back(Sequences->GetItems(i)->SeqName);
    }
    // The component gets copies of rows and names in the same order, and its result is later read
    // back by the same positions.
    ClustalW->SetSequences(rows);
    ClustalW->SetSequenceNames(names);
    ClustalW->OnTerminate = [this](TClustalWThread& t) { ClustalWDone(t); };
    // The last run's thread may still be leaving after its end was handled; the component would refuse.
    if (ClustalW->Thread() && !ClustalW->Thread()->Finished()) ClustalW->Thread()->WaitFor();
    FWarnings.clear();
    FLastError.clear();
    FSucceeded = false;
    FUsedClustalW = true;
    FRunning = true;
    ClustalW->Align();
    if (!ClustalW->Thread()) throw EKestError("the ClustalW alignment did not start");
  } catch (const std::exception& e) {
    // Clearing the flag lets the wait in AlignHere return at once, and it then raises with the
    // text stored here.
    FRunning = false;
    FLastError = e.what();
    if (element) element->SetFailed(e.what());
    UI().MessageDlg(
        "Warning",
        std::string("An unexpected error occurred while performing sequence alignment with ClustalW. ") +
            e.what(),
        mtWarning, {mbOK}, mbOK);
  }
}

void TD_Align::ClustalWDone(TClustalWThread& thread) {
  // The run is closed when it has ended, so that its times and memory are those of the run.
  FinishRun(ClustalW->GetSummaryJson());
  if (ClustalW->Succeeded) {
    RunEnded(true, {}, false);
    return;
  }
  std::string message = thread.GetMessagesText();
  // An empty message is taken as a stop by the user, as is a terminated thread; both end quietly
  // as "user cancelled".
  const bool stopped = thread.Terminated() || Trim(message).empty();
  RunEnded(false, stopped ? std::string("user cancelled") : Trim(message), stopped);
}

void TD_Align::FinishRun(const ordered_json& settings) {
  // The end time is set first because BuildRunSummary computes the duration from it.
  EndTime = Now();
  PeakMemoryMB = PeakMemoryMBNow();
  StartUsageReport(BuildRunSummary(settings).dump());
}

ordered_json TD_Align::BuildRunSummary(const ordered_json& settings) const {
  ordered_json o = ordered_json::object();
  // With exceptions off, unreadable system information gives a discarded value, replaced by an
  // empty object so that the report can still be made.
  const ordered_json tech = ordered_json::parse(SystemInfoToJson(), nullptr, false);
  o["[Technical Info]"] = tech.is_discarded() ? ordered_json::object() : tech;
  ordered_json general = ordered_json::object();
  const bool dna = Sequences && Sequences->IsDNA;
  general["Data Type"] = dna ? "dna" : "amino acid";
  general["No. of Taxa"] = Sequences ? Sequences->Count() : 0;
  general["No. of Sites"] = Sequences ? Sequences->MaxSeqLength() : 0;
  o["[General Info]"] = general;
  o["[Analysis Settings]"] = settings;
  ordered_json stats = ordered_json::object();
  stats["Start Time"] = DateTimeToStr(StartTime);
  stats["End Time"] = DateTimeToStr(EndTime);
  // Times are counted in days, hence the 86400 seconds: a difference of 0.001 is reported as 86.4
  // seconds.
  stats["Execution Time (seconds)"] = (EndTime - StartTime) * 86400.0;
  stats["Peak Memory Used(Working Set - MB)"] = PeakMemoryMBNow();
  o["[Analysis Statistics]"] = stats;
  return o;
}

// Builds the text of a native KEST file: title, format line, an optional coding domain, then each
// sequence under its "#" name. The coding lines appear only when the list is DNA as well, so
// isCoding has no effect on a protein list.
std::string NativeFileText(const TSequenceList& list, bool isCoding, const std::string& codeTable) {
  const bool dna = list.IsDNA;
  const bool coding = dna && isCoding;
  std::ostringstream out;
  out << "#kest\n!Title " << list.Title << ";\n";
  std::string table = codeTable;
  // The format line separates its fields by blanks, so blanks within the table name become
  // underscores.
  std::replace(table.begin(), table.end(), ' ', '_');
  if (coding && !table.empty())
    out << "!Format DataType=DNA indel=- CodeTable=" << table << ";\n";
  else if (dna)
    out << "!Format DataType=DNA indel=-;\n";
  else
    out << "!Format DataType=Protein indel=-;\n";
  out << "\n";
  if (coding) out << "!Domain=Data property=Coding CodonStart=1;\n";
  const int32_t longest = list.MaxSeqLength();
  const char missing = dna ? 'N' : 'X';
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TSequence& s = *list.GetItems(i);
    // Blanks are written as underscores; a name that reading would change that way (it holds an
    // underscore or another character the reader cleans) is quoted instead, so it reads back unchanged.
    std::string name = Trim(s.SeqName);
    std::string written = name;
    std::replace(written.begin(), written.end(), ' ', '_');
    std::string read = written;
    // "Homo sapiens" is written as Homo_sapiens, and the cleaning turns that back into the same
    // name. A name "a_b" would come back as "a b", so it takes the NativeTaxonToken form.
    CleanTaxonName(read);
    out << "#" << (read == name ? written : NativeTaxonToken(name));
    if (!s.Description.empty()) out << " \"" << s.Description << "\"";
    out << "\n";
    std::string residues = s.GetSeqData();
    // Fully ambiguous residues, N for DNA and X for protein in either case, are written as the
    // missing sign.
    for (char& c : residues)
      if (std::toupper(static_cast<unsigned char>(c)) == missing) c = '?';
    // 130 residues give lines of 60, 60 and 10. With 120 the last round starts exactly at the end,
    // which substr allows, and writes an empty line.
    for (size_t k = 0; k <= residues.size() / 60; ++k) out << residues.substr(k * 60, 60) << "\n";
    // Shorter rows are filled with gaps up to the longest one, so all sequences in the file have
    // equal length.
    out << std::string(static_cast<size_t>(std::max(0, longest - s.GetSeqLength())), '-') << "\n";
  }
  return out.str();
}

bool WriteNativeFile(const TSequenceList& list, const std::string& fileName, bool isCoding,
                     const std::string& codeTable) {
  const std::string full = std::filesystem::absolute(fileName).string();
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << NativeFileText(list, isCoding, codeTable);
  // Flushing first brings a late write error into the stream state; a file that could not be
  // opened gives false too.
  return static_cast<bool>(out.flush());
}

// Writes the result of the last run, and refuses while a run is going on or when the last one did
// not succeed. The code table comes from the sequences, or from the main window when they name
// none.
bool TD_Align::WriteAlignmentFile(const std::string& fileName, bool isCoding) {
  if (FRunning || !FSucceeded) return false;
  const std::string table = Sequences && !Sequences->CodeTable.empty()
                                ? Sequences->CodeTable
                                : MainFormFacts().GeneticCodeTableName();
  std::error_code ec;
  // ClustalW rows are in the component and Sequences still holds the input, so a temporary list is
  // built from the component for writing.
  if (FUsedClustalW && !ClustalW->Sequences().empty()) {
    TSequenceList result;
    result.IsDNA = ClustalW->IsDNA;
    result.IsProteinCoding = isCoding;
    const auto& rows = ClustalW->Sequences();
    const auto& names = ClustalW->SequenceNames();
    for (size_t i = 0; i < rows.size(); ++i) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = i < names.size() ? names[i] : std::string();
      s->SeqData = rows[i];
      result.Add(std::move(s));
    }
    WriteNativeFile(result, fileName, isCoding, table);
  } else if (Sequences && Sequences->Count() > 0) {
    WriteNativeFile(*Sequences, fileName, isCoding, table);
  } else {
    return false;
  }
  return std::filesystem::exists(fileName, ec);
}

// Runs one alignment and returns only when it has ended, raising if it failed. It refuses the
// window thread because it blocks its caller, and the request must stay valid for the whole call.
void TD_Align::AlignHere(TProcessPack& pack, bool alignCodons, bool clustal) {
  if (UI().IsGuiThread()) throw EKestError("placement alignments run on a worker");
  if (!Sequences || Sequences->Count() < 2)
    throw EKestError("At least two sequences need to be provided for alignment.");
  Pack = &pack;
  AlignCodons = alignCodons;
  if (clustal) {
    FRunning = true;
    ClustalW->SetShowProgress(false);
    ClustalWAlignExecute(pack);
    std::unique_lock<std::mutex> lock(FWaitLock);
    // The condition is tested before sleeping, so a run that has already ended, or never started,
    // does not block.
    FWaitDone.wait(lock, [this] { return !FRunning.load(); });
  } else {
    // The worker runs the program itself: nothing waits on the window thread.
    auto link = MakeMuscleLink(pack);
    TMuscleLink* l = link.get();
    link->OnFinished = [this, l](TAppLink&) { ReadMuscleResults(*l); };
    FUsedClustalW = false;
    FRunning = true;
    l->Align();
    FWarnings = l->Messages;
    // Text left in the link's log counts as a failure even when no error kind was set.
    const bool ok = !l->GetCancelled() && l->ErrorKind == akNone && l->Log.empty();
    std::string message = ok ? std::string() : l->ErrorMessage();
    for (const std::string& m : l->Log) message += "\n" + m;
    FRunning = false;
    FSucceeded = ok;
    FLastError = Trim(message);
  }
  // A failure without any text is taken for a stop by the user.
  if (!FSucceeded) throw EKestError(FLastError.empty() ? "user cancelled" : FLastError);
}

namespace {

// The rows of the aligner's list from its first count rows on (ClustalW keeps its result apart).
std::vector<std::pair<std::string, std::string>> ResultRows(TD_Align& a, bool clustal) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (clustal) {
    for (size_t i = 0; i < a.ClustalW->Sequences().size(); ++i)
      rows.emplace_back(a.ClustalW->SequenceNames()[i], a.ClustalW->Sequences()[i]);
  } else {
    for (int32_t i = 0; i < a.Sequences->Count(); ++i)
      rows.emplace_back(a.Sequences->GetItems(i)->SeqName, a.Sequences->GetItems(i)->GetSeqData());
  }
  return rows;
}

void AddRow(TSequenceList& list, const std::string& name, const std::string& residues) {
  auto s = std::make_unique<TSequence>();
  s->SeqName = name;
  s->SeqData = residues;
  list.Add(std::move(s));
}

// given: the target, when it is none of the rows; otherwise the last row is the target.
std::unique_ptr<TSequenceList> PairwiseAlign(TProcessPack& pack, bool alignCodons, bool clustal,
                                             const TSequence* given = nullptr) {
  TD_Align* a = D_Align();
  if (!a || !a->Sequences || a->Sequences->Count() < (given ? 1 : 2))
    throw EKestError("You must first load data for alignment");
  TSequenceList all;
  // Works from a full copy, because each round replaces the aligner's list and MUSCLE overwrites
  // it with the aligned pair.
  all.Assign(*a->Sequences);
  const TSequence target = given ? *given : *all.GetItems(all.Count() - 1);
  const int32_t references = given ? all.Count() : all.Count() - 1;
  auto result = std::make_unique<TSequenceList>();
  result->IsDNA = all.IsDNA;
  for (int32_t i = 0; i < references; ++i) {
    auto pair = std::make_unique<TSequenceList>();
    pair->IsDNA = all.IsDNA;
    AddRow(*pair, target.SeqName, target.GetSeqData());
    AddRow(*pair, all.GetItems(i)->SeqName, all.GetItems(i)->GetSeqData());
    a->Sequences = std::move(pair);
    if (clustal) NoteRunStatus("Status", "ClustalW aligning pair: " + std::to_string(i + 1));
    a->AlignHere(pack, alignCodons, clustal);
    for (const auto& [name, residues] : ResultRows(*a, clustal)) AddRow(*result, name, residues);
  }
  // Puts the unaligned input back after the last pair, so the aligner again holds what was loaded.
  a->Sequences = std::make_unique<TSequenceList>();
  a->Sequences->Assign(all);
  return result;
}

}  // namespace

std::unique_ptr<TSequenceList> ProfileAlignWithMuscle(TProcessPack& pack, bool alignCodons,
                                                      bool isNucleotide) {
  TD_Align* a = D_Align();
  if (!a || !a->Sequences || a->Sequences->Count() < 2)
    throw EKestError("You must first load data for alignment");
  // Set before the run, since the link gets a copy of the list together with this flag.
  a->Sequences->IsDNA = isNucleotide;
  NoteRunStatus("Status", "Waiting for MUSCLE to perform profile alignment");
  a->AlignHere(pack, alignCodons, false);
  NoteRunStatus("Status", "Reading profile alignment");
  const TSequenceList& rows = *a->Sequences;
  // ReadMuscleResults adds the target at the end of the list, so the rows before it are the
  // references.
  const TSequence& target = *rows.GetItems(rows.Count() - 1);
  auto result = std::make_unique<TSequenceList>();
  result->IsDNA = rows.IsDNA;
  // Repeats the target before each reference, which gives the same layout as the pairwise
  // functions: 3 references and the target give 6 rows.
  for (int32_t i = 0; i + 1 < rows.Count(); ++i) {
    AddRow(*result, target.SeqName, target.GetSeqData());
    AddRow(*result, rows.GetItems(i)->SeqName, rows.GetItems(i)->GetSeqData());
  }
  return result;
}

std::unique_ptr<TSequenceList> PairwiseAlignWithMuscle(TProcessPack& pack, bool alignCodons) {
  NoteRunStatus("Status", "Performing pairwise alignments using MUSCLE");
  return PairwiseAlign(pack, alignCodons, false);
}

std::unique_ptr<TSequenceList> PairwiseAlignWithClustalW(TProcessPack& pack, const TAnalysisInfo& info) {
  // Without a target of its own in the analysis, the last loaded row serves as the target.
  if (info.PhyloQTargetSequence.empty()) return PairwiseAlign(pack, false, true);
  TSequence target;
  target.SeqName = info.PhyloQTargetName;
  target.SetSeqData(info.PhyloQTargetSequence);
  return PairwiseAlign(pack, false, true, &target);
}

// Both coding kinds share one file. Other kinds give an empty name, which MuscleOptionFlags
// reports as a missing configuration file.
std::string MuscleDefaultsName(TSnTokenCode kind) {
  switch (kind) {
    case snNucleotide:
      return "Private/json/muscle_dna.json";
    case snCoding:
    case snCodingDna:
      return "Private/json/muscle_codons.json";
    case snProtein:
      return "Private/json/muscle_amino.json";
    default:
      return {};
  }
}

std::string ClustalDefaultsName(TSnTokenCode kind) {
  switch (kind) {
    case snNucleotide:
      return "Private/json/clustal_dna.json";
    case snCoding:
    case snCodingDna:
      return "Private/json/clustal_codons.json";
    case snProtein:
      return "Private/json/clustal_amino.json";
    default:
      return {};
  }
}

// "Private/json/muscle_dna.json" becomes "Private/json/muscle_dna_saved.json". The ending is cut
// by length without being checked, so the name passed must end in ".json".
std::string SavedTwinName(const std::string& defaultsName) {
  const std::string stem = defaultsName.substr(0, defaultsName.size() - std::string(".json").size());
  return stem + "_saved.json";
}

// "AA" with model selection gives "Private/json/iqtree_amino_model_selection.json". The data type
// is compared exactly, case included, and an unknown one gives an empty name.
std::string IQTreeDefaultsName(const std::string& dataType, bool modelSelection) {
  const char* word = dataType == "DNA"     ? "DNA"
                     : dataType == "AA"    ? "amino"
                     : dataType == "CODON" ? "codon"
                                           : nullptr;
  if (!word) return {};
  return std::string("Private/json/iqtree_") + word +
         (modelSelection ? "_model_selection.json" : "_tree_inference.json");
}

// The launcher for batch requests. A failure marks the workflow element as failed and is then
// raised again, so the caller learns of it too; the element is found through the request's owner,
// which works even when no aligner was loaded.
void RunBatchAlignment(TDistTreeDlgOption, TProcessPack& pack) {
  TD_Align* aligner = D_Align();
  try {
    if (!aligner) throw EKestError("You must first load data for alignment");
    aligner->AlignExecute(pack);
  } catch (const std::exception& e) {
    if (Resolver() && pack.Owner)
      if (IAlignmentElement* element = Resolver()(pack.Owner)) element->SetFailed(e.what());
    throw;
  }
}

void RegisterBatchAlignmentLauncher() {
  RegisterAnalysisLauncher(lkBatchAlignment, RunBatchAlignment);
}

}  // namespace kest
