/*
 * Runs a multiple alignment on a worker thread and carries its settings to and from JSON. Align
 * cleans the rows, passes the settings to a new TClustalWThread and starts it; the thread then
 * works on FSequences directly. During the run it can call back into LoadGuideTree for a user
 * tree, and at its end ThreadDone puts the replaced characters back before passing the event on.
 * Thread and progress object hold plain pointers to each other, so the component owns both and
 * decides when each goes.
 */
#include "alignment/clustalw/ClustalW.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/OptionCaptions.h"
#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/NewickChecks.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgressReceiver.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeEditBox.h"
#include "treeexplorer/TreeInputModel.h"

namespace kest {

namespace {

using json = nlohmann::ordered_json;

const char kDnaLetters[] = "ABCDGHKMRSTUVWY";
const char kProteinLetters[] = "ACDEFGHIKLMNPQRSTVWY";
const char kStartError[] = "Oh no! An error occurred: ";
const char kNotNewick[] =
    "The contents of the tree file do not conform to the Newick Format standard.\n"
    "Kest will not be able to use this tree file.\n"
    "ClustalW Alignment will continue without a user specified tree.";
const char kNamesDoNotMatch[] =
    "The sequence names in the Alignment Editor do not match the names in the Guide Tree you have "
    "supplied.\n"
    "Would you like to match the Alignment Names to the Guide Tree?  This is necessary to use the guide "
    "tree.";

// One mutex serves all components of the process. As a local static it exists from the first call,
// whatever the order in which static objects are built.
std::mutex& SettingsFileLock() {
  static std::mutex lock;
  return lock;
}

// Empty until a maker is installed. Calling an empty std::function throws, so SetShowProgress
// tests it first.
TClustalWProgressFactory& ProgressFactory() {
  static TClustalWProgressFactory factory;
  return factory;
}

TGuideTreeMatcher& Matcher() {
  static TGuideTreeMatcher matcher;
  return matcher;
}

const char* DnaMatrixName(TDNAMatrix m) {
  return m == clustalw ? "clustalw" : "iub";
}

const char* ProteinMatrixName(TProteinMatrix m) {
  static const char* names[] = {"blosum", "pam", "gonnet", "identity"};
  // The enum value is the index, so the names must stand in the order of TProteinMatrix.
  return names[m];
}

// The summary carries flags as this text, the settings file as JSON booleans. ReadBool ignores
// strings, so the two forms are not interchangeable.
const char* TrueFalse(bool b) {
  return b ? "True" : "False";
}

// A missing key or a value of another type leaves the variable alone, so a partial file changes
// only what it names.
void ReadNumber(const json& o, const char* key, double& value) {
  const auto it = o.find(key);
  if (it != o.end() && it->is_number()) value = it->get<double>();
}

void ReadInteger(const json& o, const char* key, int32_t& value) {
  const auto it = o.find(key);
  // Fractions are cut, not rounded: 30.7 is read as 30.
  if (it != o.end() && it->is_number()) value = static_cast<int32_t>(it->get<double>());
}

void ReadBool(const json& o, const char* key, bool& value) {
  const auto it = o.find(key);
  if (it != o.end() && it->is_boolean()) value = it->get<bool>();
}

}  // namespace

TClustalWProgressFactory SetClustalWProgressFactory(TClustalWProgressFactory factory) {
  // After the swap the parameter holds the former factory, which the caller can keep and put back
  // later.
  std::swap(ProgressFactory(), factory);
  return factory;
}

TGuideTreeMatcher SetGuideTreeMatcher(TGuideTreeMatcher matcher) {
  std::swap(Matcher(), matcher);
  return matcher;
}

std::string ClustalSettingsPath() {
  return GetPrivateFilePath(kClustalSettingsFile);
}

// ---- Progress ----

void TClustalWProgress::BarsInitialised(int32_t pairwiseMax, int32_t multipleMax) {
  FPairwiseMax = pairwiseMax;
  FMultipleMax = multipleMax;
  FPairwisePos = FMultiplePos = 0;
  // With -1 even a first percentage of 0 counts as a rise. Left at the 100 of an earlier run, it
  // would silence the next one.
  FLastReported = -1;
  BarsReady();
}

int32_t TClustalWProgress::Percent() const {
  const auto half = [](int32_t pos, int32_t max) {
    // A bar without steps counts 0 instead of dividing by zero. With 1 of 4 pairwise steps done
    // 12.5 rounds to 12, with 2 of 3 multiple steps 33.3 gives 33, 45 in all.
    return max > 0 ? static_cast<int32_t>(Round(50.0 * pos / max)) : 0;
  };
  return half(FPairwisePos, FPairwiseMax) + half(FMultiplePos, FMultipleMax);
}

void TClustalWProgress::Report() {
  const int32_t p = Percent();
  // The counters only rise; a poll that finds them unchanged tells the receiver nothing new.
  if (FReceiver && p > FLastReported) {
    FLastReported = p;
    FReceiver->SetProgress(p);
  }
}

void TClustalWProgress::PollCounters() {
  if (!FThread) return;
  const int32_t p = FThread->PairwisePosition(), m = FThread->MultiplePosition();
  if (p == FPairwisePos && m == FMultiplePos) return;
  FPairwisePos = p;
  FMultiplePos = m;
  PositionsChanged();
  Report();
}

void TClustalWProgress::RunSucceeded() {
  PollCounters();
  FPairwisePos = FPairwiseMax;
  FMultiplePos = FMultipleMax;
  PositionsChanged();
  // Sends 100 directly, since Percent stops at 50 when one of the maxima is zero. The guard keeps
  // a 100 already reported from going out twice.
  if (FReceiver && FLastReported < 100) {
    FLastReported = 100;
    FReceiver->SetProgress(100);
  }
}

// ---- Component ----

TCustomClustalW::TCustomClustalW() {
  SetDefaults();
}

TCustomClustalW::~TCustomClustalW() {
  // Must precede the wait: the handlers installed by Align capture this and would otherwise enter
  // ThreadDone or LoadGuideTree during destruction.
  FDestroying = true;
  if (FThread && FThread->Started() && !FThread->Finished()) {
    // Nothing would receive the result any more.
    FThread->Terminate();
    FThread->WaitFor();
  }
  // The thread goes first because it was given a plain pointer to the progress object.
  FThread.reset();
  FProgress.reset();
  if (!SaveSettingsOnDestroy) return;
  // An exception leaving a destructor would end the program, so a failed save is dropped.
  try {
    SaveSettingsToFile(ClustalSettingsPath());
  } catch (const std::exception&) {
  }
}

void TCustomClustalW::SetSequences(const std::vector<std::string>& rows) {
  if (!rows.empty()) FSequences = rows;
}

void TCustomClustalW::SetSequenceNames(const std::vector<std::string>& names) {
  if (!names.empty()) FSequenceNames = names;
}

void TCustomClustalW::SetShowProgress(bool on) {
  FShowProgress = on;
  if (on && !FProgress) {
    if (ProgressFactory()) FProgress = ProgressFactory()();
    // Also covers a factory that returns null, so FProgress is set whenever progress has been
    // switched on.
    if (!FProgress) FProgress = std::make_unique<TClustalWProgress>();
  } else if (!on && FProgress && !Running()) {
    // During a run the object stays, since the thread still points to it.
    FProgress.reset();
  }
}

// The receiver is stored only in the progress object. Set it while progress is on; switching
// progress off and on again makes a new object without it.
void TCustomClustalW::SetProgressReceiver(IProgressReceiver* receiver) {
  if (FProgress) FProgress->SetProgressReceiver(receiver);
}

void TCustomClustalW::SetDefaults() {
  DNAMatrix = iub;
  ProteinMatrix = gonnet;
  DNAPWGapOpenPenalty = 15.0;
  DNAPWGapExtendPenalty = 6.66;
  DNAGapOpenPenalty = 15.0;
  DNAGapExtendPenalty = 6.66;
  ProteinPWGapOpenPenalty = 10.0;
  ProteinPWGapExtendPenalty = 0.1;
  ProteinGapOpenPenalty = 10.0;
  ProteinGapExtendPenalty = 0.2;
  DivergentCutoff = 30;
  TransitionWeight = 0.5;
  UseNegativeMatrix = false;
  ResidueSpecificPenalty = true;
  HydrophilicPenalty = true;
  EndGapSeparation = false;
  GapSeparationDistance = 4;
  ResetGaps = true;
  // The constructor comes through here too, so a window factory has to be installed before the
  // component is built to be used for it.
  SetShowProgress(true);
}

void TCustomClustalW::Align() {
  if (FSequences.empty()) return;
  // A second run while one is going would write into the rows the first one still aligns.
  if (Running()) return;
  try {
    if (ResetGaps)
      for (std::string& row : FSequences) std::erase(row, '-');
    FReplacedChars.clear();
    const char* valid = IsDNA ? kDnaLetters : kProteinLetters;
    const char stand = IsDNA ? 'N' : 'X';
    // The row "ac?nG" becomes "acNNG" and FReplacedChars "?n". Valid letters keep their case, as
    // only the test uses the upper-case form.
    for (std::string& row : FSequences)
      for (char& c : row) {
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // strchr also finds the terminating zero, so a zero character has to be ruled out or it
        // would pass as valid.
        if (up != 0 && std::strchr(valid, up)) continue;
        FReplacedChars += c;
        c = stand;
      }
    FThread.reset();
    Succeeded = false;
    auto thread = std::make_unique<TClustalWThread>();
    thread->SetDNAMatrix(DNAMatrix);
    thread->SetProteinMatrix(ProteinMatrix);
    TClustalWSettings& s = thread->Settings;
    s.DNAPairwiseGapOpen = DNAPWGapOpenPenalty;
    s.DNAPairwiseGapExtend = DNAPWGapExtendPenalty;
    s.DNAGapOpen = DNAGapOpenPenalty;
    s.DNAGapExtend = DNAGapExtendPenalty;
    s.ProteinPairwiseGapOpen = ProteinPWGapOpenPenalty;
    s.ProteinPairwiseGapExtend = ProteinPWGapExtendPenalty;
    s.ProteinGapOpen = ProteinGapOpenPenalty;
    s.ProteinGapExtend = ProteinGapExtendPenalty;
    s.DivergentCutoff = DivergentCutoff;
    s.TransitionWeight = TransitionWeight;
    s.UseNegativeMatrix = UseNegativeMatrix;
    thread->SetResidueSpecificPenalty(ResidueSpecificPenalty);
    thread->SetHydrophilicPenalty(HydrophilicPenalty);
    s.EndGapSeparation = EndGapSeparation;
    s.GapSeparationDistance = GapSeparationDistance;
    s.IsNucleotide = IsDNA;
    thread->PairwiseWorkers = PairwiseWorkers;
    // The thread gets the address of the component's rows, so nobody else may change them until
    // the run ends.
    thread->SetSequences(&FSequences);
    thread->SetNames(FSequenceNames);
    thread->SetProgressDlg(FProgress.get());
    if (FProgress) FProgress->SetThread(thread.get());
    thread->OnTerminate = [this](TKESTThread& t) {
      if (!FDestroying) ThreadDone(static_cast<TClustalWThread&>(t));
    };
    thread->OnGuideTreeRequest = [this](TClustalWThread& t) {
      if (!FDestroying) LoadGuideTree(t);
    };
    // Moving the unique_ptr leaves the thread object where it is, so the address given to the
    // progress object stays right. Settings and handlers are complete before Start, and FThread is
    // filled for any callback that looks at Thread().
    FThread = std::move(thread);
    FThread->Start();
  } catch (const std::exception& e) {
    // Reached only by errors in preparing or starting. An exception does not cross threads, so a
    // failure in the run is seen through Failed() in ThreadDone.
    UI().ShowErrorMessage(std::string(kStartError) + e.what());
  }
}

void TCustomClustalW::ThreadDone(TClustalWThread& thread) {
  Succeeded = false;
  if (!thread.Failed()) {
    if (!FReplacedChars.empty()) {
      // IsDNA must still be what it was in Align, or the wrong letter is looked for.
      const char stand = IsDNA ? 'N' : 'X';
      size_t next = 0;
      for (std::string& row : FSequences)
        for (char& c : row)
          if (c == stand && next < FReplacedChars.size()) c = FReplacedChars[next++];
    }
    Succeeded = true;
    if (FProgress) FProgress->RunSucceeded();
  }
  if (FProgress) FProgress->HideWindow();
  // Comes last, and after a failure too, so the handler finds the final value of Succeeded and the
  // window already hidden.
  if (OnTerminate) OnTerminate(thread);
}

// Every early return leaves the thread without a user tree; none of them stops the run.
void TCustomClustalW::LoadGuideTree(TClustalWThread& thread) {
  if (GuideTreeFile.empty()) return;
  if (!CheckNewickSemicolon(GuideTreeFile)) {
    UI().MessageDlg("", kNotNewick, mtError, {mbOK}, mbOK);
    return;
  }
  std::string newick;
  try {
    TTreeEditBox box;
    TTreeInputModel model(box);
    model.SetActiveDataNames(FSequenceNames);
    if (!model.OpenNewickFile(GuideTreeFile)) {
      UI().MessageDlg("", kNotNewick, mtError, {mbOK}, mbOK);
      return;
    }
    model.MapTaxaNames();
    // The text stays empty unless all names were mapped, and that emptiness is what leads to the
    // question below.
    if (model.AllActiveNamesMapped()) newick = model.GetMappedNewick();
  } catch (const EKestError&) {
    // A tree the editor cannot map by itself still goes to the question below.
  }
  if (newick.empty()) {
    if (UI().MessageDlg("", kNamesDoNotMatch, mtError, {mbYes, mbNo}, mbYes) != mrYes) return;
    if (Matcher()) newick = Matcher()(FSequenceNames, GuideTreeFile);
    if (newick.empty()) return;
  }
  TTreeList trees;
  TStringList names;
  for (const std::string& n : FSequenceNames) names.Add(n);
  // Only the first tree of the file is used. An import that fails or yields no tree leaves the
  // thread as it was.
  if (ImportNewickAsking(trees, newick, &names) && trees.Count() > 0) thread.SetGuideTree(trees[0]);
}

// ---- Settings ----

namespace {

struct TPenaltyKey {
  const char* Key;
  // A pointer to member lets one table serve both writing and reading. The key is the text in the
  // file, so after renaming one, a value saved under the old name is no longer found.
  double TCustomClustalW::*Field;
};

// The gap penalties under the names the settings file and the summary both use, in their order there.
constexpr TPenaltyKey DnaPenalties[] = {
    {"DNAPWGapOpenPenalty", &TCustomClustalW::DNAPWGapOpenPenalty},
    {"DNAPWGapExtendPenalty", &TCustomClustalW::DNAPWGapExtendPenalty},
    {"DNAGapOpenPenalty", &TCustomClustalW::DNAGapOpenPenalty},
    {"DNAGapExtendPenalty", &TCustomClustalW::DNAGapExtendPenalty},
};
constexpr TPenaltyKey ProteinPenalties[] = {
    {"ProteinPWGapOpenPenalty", &TCustomClustalW::ProteinPWGapOpenPenalty},
    {"ProteinPWGapExtendPenalty", &TCustomClustalW::ProteinPWGapExtendPenalty},
    {"ProteinGapOpenPenalty", &TCustomClustalW::ProteinGapOpenPenalty},
    {"ProteinGapExtendPenalty", &TCustomClustalW::ProteinGapExtendPenalty},
};

// N is deduced from the array, so a row added to a table needs no change here.
template <size_t N>
void WritePenalties(json& o, const TCustomClustalW& c, const TPenaltyKey (&table)[N]) {
  for (const TPenaltyKey& p : table) o[p.Key] = c.*p.Field;
}

template <size_t N>
void ReadPenalties(const json& o, TCustomClustalW& c, const TPenaltyKey (&table)[N]) {
  for (const TPenaltyKey& p : table) ReadNumber(o, p.Key, c.*p.Field);
}

}  // namespace

void TCustomClustalW::WriteSettingsJson(json& o) const {
  // Matrices are saved as enum numbers, so renumbering the enums would change what existing files
  // mean.
  o["DNAMatrix"] = static_cast<int>(DNAMatrix);
  o["ProteinMatrix"] = static_cast<int>(ProteinMatrix);
  WritePenalties(o, *this, DnaPenalties);
  WritePenalties(o, *this, ProteinPenalties);
  o["DivergentCutoff"] = DivergentCutoff;
  o["TransitionWeight"] = TransitionWeight;
  o["UseNegativeMatrix"] = UseNegativeMatrix;
  o["ResidueSpecificPenalty"] = ResidueSpecificPenalty;
  o["HydrophilicPenalty"] = HydrophilicPenalty;
  o["EndGapSeparation"] = EndGapSeparation;
  o["GapSeparationDistance"] = GapSeparationDistance;
  o["ResetGaps"] = ResetGaps;
}

void TCustomClustalW::ReadSettingsJson(const json& o) {
  if (!o.is_object()) return;
  // Starts from the current matrix, so a missing key passes the check below and changes nothing.
  int32_t m = DNAMatrix;
  ReadInteger(o, "DNAMatrix", m);
  // A number outside the list names no matrix: the setting stays.
  if (m == iub || m == clustalw) DNAMatrix = static_cast<TDNAMatrix>(m);
  m = ProteinMatrix;
  ReadInteger(o, "ProteinMatrix", m);
  if (m >= blosum && m <= identity) ProteinMatrix = static_cast<TProteinMatrix>(m);
  ReadPenalties(o, *this, DnaPenalties);
  ReadPenalties(o, *this, ProteinPenalties);
  ReadInteger(o, "DivergentCutoff", DivergentCutoff);
  ReadNumber(o, "TransitionWeight", TransitionWeight);
  ReadBool(o, "UseNegativeMatrix", UseNegativeMatrix);
  ReadBool(o, "ResidueSpecificPenalty", ResidueSpecificPenalty);
  ReadBool(o, "HydrophilicPenalty", HydrophilicPenalty);
  ReadBool(o, "EndGapSeparation", EndGapSeparation);
  ReadInteger(o, "GapSeparationDistance", GapSeparationDistance);
  ReadBool(o, "ResetGaps", ResetGaps);
}

void TCustomClustalW::SaveSettingsToFile(const std::string& path) const {
  json o = json::object();
  WriteSettingsJson(o);
  const std::string text = o.dump() + "\n";
  // Taken after the text is built, so the lock covers only the work on the file.
  std::lock_guard<std::mutex> lock(SettingsFileLock());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFileAtomically(path, text);
}

bool TCustomClustalW::LoadSettingsFromFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(SettingsFileLock());
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  const std::string text = Trim(buf.str());
  if (text.empty()) return false;
  // The false argument turns parse exceptions off: broken text gives a discarded value and meets
  // the same error as valid JSON that is no object. Both are raised before any setting is touched.
  json o = json::parse(text, nullptr, false);
  if (o.is_discarded() || !o.is_object()) throw EKestError("invalid json data");
  ReadSettingsJson(o);
  return true;
}

json TCustomClustalW::GetSummaryJson() const {
  json o = json::object();
  o[AnalysisCaption] = "Sequence Alignment";
  o[StatisticalMethodCaption] = "ClustalW";
  // Lists only the matrix and penalties of the data type in use, whereas the settings file holds
  // both sets.
  if (IsDNA) {
    o["DNAMatrix"] = DnaMatrixName(DNAMatrix);
    WritePenalties(o, *this, DnaPenalties);
  } else {
    o["ProteinMatrix"] = ProteinMatrixName(ProteinMatrix);
    WritePenalties(o, *this, ProteinPenalties);
  }
  o["DivergentCutoff"] = DivergentCutoff;
  o["TransitionWeight"] = TransitionWeight;
  o["UseNegativeMatrix"] = TrueFalse(UseNegativeMatrix);
  o["ResidueSpecificPenalty"] = TrueFalse(ResidueSpecificPenalty);
  o["HydrophilicPenalty"] = TrueFalse(HydrophilicPenalty);
  o["EndGapSeparation"] = TrueFalse(EndGapSeparation);
  o["GapSeparationDistance"] = GapSeparationDistance;
  o["ResetGaps"] = TrueFalse(ResetGaps);
  return o;
}

}  // namespace kest
