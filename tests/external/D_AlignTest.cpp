/*
 * Drives alignment from input file to result: it loads rows, dispatches ClustalW or MUSCLE
 * requests, and checks the native file, the warnings and the usage record, then the option files
 * behind the settings. The fixture's requests carry an owner key that resolves to a recording
 * element, and a wait loop runs queued calls until that element has ended. The aligner behind
 * D_Align() is shared between tests and keeps its first rows, so FreeAligner has to come before a
 * fresh load. Most MUSCLE runs use a script chosen through KEST_MUSCLE_PATH; one uses the
 * installed program and is skipped without it.
 */
#include "external/D_Align.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "alignment/clustalw/ClustalW.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/OptionsGridModel.h"
#include "analysis/ProcessPack.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "external/ChildProcess.h"
#include "external/UsageUpload.h"
#include "formats/DataFileInfo.h"
#include "formats/KestAlignmentFileLoader.h"
#include "shell/UsageReporter.h"
#include "support/HttpsStandIn.h"
#include "support/TestSupport.h"

namespace kest {
namespace {
using namespace kest::test;
namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the former state back at its end. FHad tells
// a variable that was unset from one that was empty, so the first is removed again and the second
// restored.
class TEnv {
 public:
  TEnv(const char* name, const std::string& value) : FName(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // the change.
    if (const char* v = std::getenv(name)) FOld = v, FHad = true;
    setenv(name, value.c_str(), 1);
  }
  ~TEnv() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  // Holds the pointer without copying the text, so the name must outlive the object; the tests
  // pass literals.
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

// Runs the calls queued for the window thread between looks at the condition, so a run that
// reports back through that queue can finish while the test waits. If the condition holds at once,
// no queued call is run. Gives up with false after 30 s by default.
bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    RecordingUI().ProcessQueuedCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Parallel lists: Names[i] belongs to Rows[i].
struct TFasta {
  std::vector<std::string> Names, Rows;
};

// The name is the whole line after ">", blanks included. Wrapped lines are joined and a trailing
// carriage return is dropped, so ">a", "ACGT", "AC" gives one row "ACGTAC". Text before the first
// header is ignored, as there is no row to add it to.
TFasta ParseFasta(const std::string& text) {
  TFasta f;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '>') {
      f.Names.push_back(line.substr(1));
      f.Rows.emplace_back();
    } else if (!f.Rows.empty()) {
      f.Rows.back() += line;
    }
  }
  return f;
}

// Writes each row on one unwrapped line, gaps included, so ParseFasta gets the same names and rows
// back.
std::string FastaText(const TFasta& f) {
  std::string s;
  for (size_t i = 0; i < f.Rows.size(); ++i) s += ">" + f.Names[i] + "\n" + f.Rows[i] + "\n";
  return s;
}

// The rows of a native-format file as the native reader gives them.
TFasta ReadNative(const fs::path& file) {
  TKestAlignmentFileLoader loader(file.string(), false);
  TDataFileInfo preset(file.string());
  loader.SetPresetFileInfo(preset);
  loader.SetPresetSettings(true);
  TFasta f;
  // A file that does not load gives an empty result, which then fails the comparison with the
  // expected rows.
  if (!loader.LoadFile()) return f;
  auto list = loader.CopySequences();
  for (int32_t i = 0; i < list->Count(); ++i) {
    f.Names.push_back(list->GetItems(i)->SeqName);
    f.Rows.push_back(list->GetItems(i)->GetSeqData());
  }
  return f;
}

// The workflow alignment element as the aligner sees it: it writes the file when told the run is done.
class TElement : public IAlignmentElement {
 public:
  void KeepAligner(TD_Align&) override { Kept = true; }
  // Ended is set last, so a wait that sees it also finds the message in place.
  void SetFailed(const std::string& message) override {
    Succeeded = false;
    Message = message;
    Ended = true;
  }
  // The file is written inside the call, while the aligner passed in is known to exist. Its result
  // goes to Written, and tests check that before they read the file.
  void AlignmentDone(TD_Align& sender) override {
    Written = sender.WriteAlignmentFile(Output.string(), false);
    Ended = true;
  }
  // The address serves as an opaque key: the resolver compares it and hands back the real element,
  // and the cast pointer is not dereferenced here.
  TWorkflowElement* Key() { return reinterpret_cast<TWorkflowElement*>(this); }
  fs::path Output;
  bool Kept = false, Succeeded = true, Ended = false, Written = false;
  std::string Message;
};

// Gives each test a fresh folder, no leftover aligner, and process-wide hooks that point at this
// object. Usage records land in Reports instead of being sent.
class D_AlignRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBatchAlignmentLauncher();
    // An aligner left over from an earlier test would keep its own rows and ignore the file loaded
    // next.
    FreeAligner();
    RecordingUI().Clear();
    // An owner other than the element's key resolves to null, so a pack without an owner runs as a
    // request outside a workflow.
    Previous = SetAlignmentElementResolver([this](TWorkflowElement* owner) -> IAlignmentElement* {
      return owner == Element.Key() ? &Element : nullptr;
    });
    PreviousSender = SetUsageReportSender([this](const std::string& json) { Reports.push_back(json); });
    PreviousConsent = SetUsageConsentQuery([] { return true; });
    Dir = MakeTempDir("dalign");
    Element.Output = Dir / "out.kst";
  }
  void TearDown() override {
    FreeAligner();
    // The hooks installed in SetUp capture this object, so the earlier ones must be back before it
    // is destroyed.
    SetAlignmentElementResolver(Previous);
    SetUsageReportSender(PreviousSender);
    SetUsageConsentQuery(PreviousConsent);
    RecordingUI().Clear();
  }
  // A request as a workflow sends it: the align codes, the settings and the owning element.
  std::unique_ptr<TProcessPack> Request(TProcessType aligner, const std::vector<std::string>& settings) {
    auto pack = std::make_unique<TProcessPack>(std::initializer_list<TProcessType>{ppAlign, aligner});
    for (const std::string& s : settings) pack->Settings.Add(s);
    // Without this key the run would not find the element, and Align would wait for an end that
    // does not come.
    pack->Owner = Element.Key();
    return pack;
  }
  // Loads the file, dispatches the request and waits for the element's end.
  void Align(const fs::path& input, TProcessPack& pack, TSnTokenCode kind = snNucleotide) {
    // The rows must be loaded before the request goes out, since a run without an aligner is
    // refused. A failed assertion here leaves this helper but not the calling test, so callers
    // still check Element.Written themselves.
    LoadAlignerInput(input.string(), kind);
    pack.Dispatch();
    ASSERT_TRUE(WaitUntil([this] { return Element.Ended; }));
  }

  TElement Element;
  TAlignmentElementResolver Previous;
  TUsageReportSender PreviousSender;
  std::function<bool()> PreviousConsent;
  std::vector<std::string> Reports;
  fs::path Dir;
};

// The settings of clustal_dna.json as the options grid writes them, in the file's own names and values.
std::vector<std::string> ClustalFileSettings() {
  TOptionsGridModel model;
  model.LoadSettingsFromJsonFile(GetPrivateFile("Private/json/clustal_dna.json", true), snNucleotide);
  std::vector<std::string> out;
  // Section headings are stored among the settings but carry a marker instead of a value, so they
  // are left out. What remains has the form "DNA Weight Matrix=IUB".
  for (const auto& s : model.Settings)
    if (s->GetStringValue() != SectionHeaderValue) out.push_back(s->Name() + "=" + s->GetStringValue());
  return out;
}

TEST_F(D_AlignRuns, ClustalWRequestWritesTheNativeFileOfClustalwsRowsUnderBothSpellings) {
  // clustalw's first pass used no negative matrix; everything else is the option file's.
  std::vector<std::string> fileNames = ClustalFileSettings();
  // Only this one entry is changed. Should the option file drop or rename it, the assertion stops
  // the test before the iterator is written through.
  const auto negative = std::find(fileNames.begin(), fileNames.end(), "UseNegativeMatrix=ON");
  ASSERT_NE(negative, fileNames.end());
  *negative = "UseNegativeMatrix=OFF";
  const std::vector<std::string> enumeratorNames = {
      "DNAPWGapOpeningPenalty=15",     "DNAPWGapExtensionPenalty=6.66", "DNAMAGapOpeningPenalty=15",
      "DNAMAGapExtensionPenalty=6.66", "DNAWeightMatrix=iub",           "TransitionWeightNEdit=0.5",
      "UseNegativeMatrix=OFF",         "DelayDivergentCutoff=30",       "KeepPredefinedGaps=1"};
  // Makes sure the two lists really differ in spelling: "DNA Weight Matrix=IUB" in the file
  // against "DNAWeightMatrix=iub" here.
  ASSERT_NE(std::find(fileNames.begin(), fileNames.end(), "DNA Weight Matrix=IUB"), fileNames.end());
  const TFasta peer = ParseFasta(ReadFileBytes(DataPath("clustalw/peer/dna02.p1.fa")));
  const std::vector<const std::vector<std::string>*> spellings = {&fileNames, &enumeratorNames};
  for (const std::vector<std::string>* settings : spellings) {
    SCOPED_TRACE(settings == &fileNames ? "option file's names" : "enumerator names");
    // Each spelling starts from a clean state. Assigning a new TElement keeps the object's
    // address, so the key in later packs still resolves, but it clears Output, which has to be set
    // again.
    FreeAligner();
    Element = TElement{};
    Element.Output = Dir / "out.kst";
    Reports.clear();
    auto pack = Request(ppClustalW, *settings);
    pack->Settings.Add("DataType=DNA");
    Align(DataPath("clustalw/sets/dna02.fa"), *pack);
    EXPECT_TRUE(Element.Kept);
    ASSERT_TRUE(Element.Written) << Element.Message;
    // The bytes are compared with the stored file first, then the file is read back, so both the
    // writer's layout and the aligned rows are covered.
    EXPECT_EQ(ReadFileBytes(Element.Output), ReadFileBytes(DataPath("external/dna02_clustalw.kst")));
    const TFasta read = ReadNative(Element.Output);
    EXPECT_EQ(read.Names, peer.Names);
    EXPECT_EQ(read.Rows, peer.Rows);
    ASSERT_EQ(Reports.size(), 1u);
    const auto summary = nlohmann::ordered_json::parse(Reports[0]);
    // Both spellings must come out alike in the record: the matrix in lower case although the
    // option file says "IUB", and ResetGaps as "False", the counterpart of KeepPredefinedGaps=1.
    EXPECT_EQ(summary["[Analysis Settings]"]["DNAMatrix"], "iub");
    EXPECT_EQ(summary["[Analysis Settings]"]["ResetGaps"], "False");
  }
}

TEST_F(D_AlignRuns, DroppedPredefinedGapsAlignAsTheUngappedRowsAndAStoppedRunWritesNothing) {
  TFasta input = ParseFasta(ReadFileBytes(DataPath("clustalw/sets/dna02.fa")));
  // Puts three gaps into the first row and one into the fourth. With KeepPredefinedGaps=False they
  // must be dropped before aligning, so the result equals that of the untouched file.
  input.Rows[0].insert(5, "---");
  input.Rows[3].insert(40, "-");
  const fs::path gapped = Dir / "gapped.fa";
  WriteFileBytes(gapped, FastaText(input));
  auto pack = Request(ppClustalW, {"DataType=DNA", "UseNegativeMatrix=OFF", "KeepPredefinedGaps=False"});
  Align(gapped, *pack);
  ASSERT_TRUE(Element.Written) << Element.Message;
  EXPECT_EQ(ReadNative(Element.Output).Rows,
            ParseFasta(ReadFileBytes(DataPath("clustalw/peer/dna02.p1.fa"))).Rows);

  FreeAligner();
  // The first run left Ended and Written set. Without a new element the wait below would return at
  // once.
  Element = TElement{};
  Element.Output = Dir / "stopped.kst";
  auto stopped = Request(ppClustalW, {"DataType=DNA"});
  LoadAlignerInput(DataPath("clustalw/sets/dna01.fa").string(), snNucleotide);
  stopped->Dispatch();
  // The request has started its own thread by the time Dispatch returns, so the stop can be asked
  // for straight away. The element then ends through SetFailed with "user cancelled", not through
  // AlignmentDone.
  ASSERT_NE(D_Align()->ClustalW->Thread(), nullptr);
  D_Align()->ClustalW->Thread()->Terminate();
  ASSERT_TRUE(WaitUntil([this] { return Element.Ended; }));
  EXPECT_FALSE(Element.Succeeded);
  EXPECT_EQ(Element.Message, "user cancelled");
  // Asking for the file after a stop must be refused and leave nothing on disk.
  EXPECT_FALSE(D_Align()->WriteAlignmentFile(Element.Output.string(), false));
  EXPECT_FALSE(fs::exists(Element.Output));
  EXPECT_TRUE(RecordingUI().Log().empty()) << "a stop shows nothing";
}

TEST_F(D_AlignRuns, OlderMuscleGetsTheTableFlagsAndItsDroppedRowComesBack) {
  const fs::path argv = Dir / "argv.txt";
  TEnv exe("KEST_MUSCLE_PATH", DataPath("external/fake_muscle3.sh").string());
  // The script records its arguments at this path, one to a line, and the test reads them back
  // below.
  TEnv record("FAKE_ARGV_FILE", argv.string());
  const fs::path input = Dir / "in.fa";
  // Row r1 holds nothing but gaps and is the one MUSCLE will not return. The others carry letters
  // such as R, Y, J and a lower-case x, which have to survive the trip unchanged.
  WriteFileBytes(input, ">r0\nACGTRYACGT\n>r1\n--------\n>r2\nACNTJACGTA\n>r3\nacgtxacgta\n");
  // The settings stand in the reverse of the expected flag order, so the order must come from the
  // code and not from the request. "Clustering Method (Iteration 1,2)" is a second spelling of the
  // "Cluster Method (Iterations 1,2)" label.
  auto pack = Request(
      ppMuscle, {"datatype=snNucleotide", "Min Diag Length (Lambda)=24",
                 "Cluster Method (Other Iterations)=Neighbor Joining",
                 "Clustering Method (Iteration 1,2)=UPGMA", "Max Iterations=16", "Max Memory in MB=2048",
                 "Gap Extend=0", "Gap Open=-400", "Hydrophobicity Multiplier=1.2"});
  Align(input, *pack, snNucleotide);
  ASSERT_TRUE(Element.Written) << Element.Message;
  // Seven options make fourteen arguments, as flag and value are passed apart. Hydrophobicity
  // Multiplier has no place here, because the nucleotide option file does not know it.
  const std::vector<std::string> flags = {
      "-gapopen", "-400",      "-gapextend", "0",         "-maxmb",          "2048",        "-maxiters",
      "16",       "-cluster1", "upgma",      "-cluster2", "neighborjoining", "-diaglength", "24"};
  std::vector<std::string> args;
  std::istringstream lines(ReadFileBytes(argv));
  for (std::string l; std::getline(lines, l);) args.push_back(l);
  // Guards the iterator range of the next check, which compares the leading fourteen arguments;
  // the input flag may stand among the rest.
  ASSERT_GE(args.size(), flags.size());
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + static_cast<long>(flags.size())), flags);
  EXPECT_NE(std::find(args.begin(), args.end(), "-in"), args.end());

  const TSequenceList& rows = *D_Align()->Sequences;
  ASSERT_EQ(rows.Count(), 4);
  std::vector<std::string> names, residues;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    names.push_back(rows.GetItems(i)->SeqName);
    residues.push_back(rows.GetItems(i)->GetSeqData());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"r0", "r1", "r2", "r3"}));
  EXPECT_EQ(residues, (std::vector<std::string>{"ACGTRYACGT", "--------", "ACNTJACGTA", "acgtxacgta"}))
      << "the gap row at its place, the replaced letters back in order";
  // The rows in memory keep their N, while the native file shows it as "?": "ACNTJACGTA" is
  // written as "AC?TJACGTA".
  EXPECT_NE(ReadFileBytes(Element.Output).find("#r2\nAC?TJACGTA\n"), std::string::npos);
  const auto& warnings = D_Align()->Warnings();
  // One dropped row gives two warnings: a general one about the differing count, then one that
  // names the row.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].rfind("Warning: The number of taxa which MUSCLE returned differs", 0), 0u);
  EXPECT_EQ(
      warnings[1],
      "The selection for sequence named 'r1' was removed from the final MUSCLE alignment, because it was "
      "empty or contained only gaps.  Kest added the sequence back in for you, but you may want to remove "
      "it if it's not necessary.");

  ASSERT_EQ(Reports.size(), 1u);
  const auto summary = nlohmann::ordered_json::parse(Reports[0]);
  std::vector<std::string> sections;
  // ordered_json keeps the order of the text, so this also checks the order in which the sections
  // were written.
  for (const auto& [k, v] : summary.items()) sections.push_back(k);
  EXPECT_EQ(sections, (std::vector<std::string>{"[Technical Info]", "[General Info]", "[Analysis Settings]",
                                                "[Analysis Statistics]"}));
  const auto& settings = summary["[Analysis Settings]"];
  EXPECT_EQ(settings["Statistical Method"], "MUSCLE");
  // Options are recorded under the flag's name without its dash, and their values as text. The
  // taxa count is a number and includes the gap row that was put back.
  EXPECT_EQ(settings["gapopen"], "-400");
  EXPECT_EQ(settings["Align by codons"], "False");
  EXPECT_FALSE(settings.contains("log"));
  EXPECT_EQ(summary["[General Info]"]["No. of Taxa"], 4);
  EXPECT_EQ(summary["[General Info]"]["Data Type"], "dna");
  EXPECT_GE(summary["[Analysis Statistics]"]["Execution Time (seconds)"].get<double>(), 0.0);
}

TEST_F(D_AlignRuns, RealMuscleThroughTheRequestGivesTheRowsOfADirectRun) {
  const std::string exe = GetMuscleExePath();
  if (exe.empty()) GTEST_SKIP() << "muscle is not installed";
  const std::string input = DataPath("external/muscle5_input.fa").string();
  const std::string direct = (Dir / "direct.fa").string();
  TChildProcess p;
  p.Start(exe, {"-align", input, "-output", direct}, Dir.string());
  char buf[4096];
  // The output is read to its end before Wait, since a child that fills an undrained pipe would
  // block and not exit.
  while (p.Read(buf, sizeof buf) > 0) {
  }
  ASSERT_EQ(p.Wait().Code, 0);
  const TFasta peer = ParseFasta(ReadFileBytes(direct));
  auto pack = Request(ppMuscle, {"datatype=snNucleotide"});
  Align(input, *pack, snNucleotide);
  ASSERT_TRUE(Element.Written) << Element.Message;
  const TFasta read = ReadNative(Element.Output);
  ASSERT_EQ(read.Rows.size(), peer.Rows.size());
  // Rows are matched by name because the aligner may return them in another order than the direct
  // run.
  for (size_t i = 0; i < peer.Names.size(); ++i) {
    const auto at = std::find(read.Names.begin(), read.Names.end(), peer.Names[i]);
    ASSERT_NE(at, read.Names.end()) << peer.Names[i];
    EXPECT_EQ(read.Rows[static_cast<size_t>(at - read.Names.begin())], peer.Rows[i]) << peer.Names[i];
  }
}

TEST_F(D_AlignRuns, UsageRecordLeavesOnlyWhenAllowed) {
  auto& server = THttpsStandIn::Shared();
  server.Serve("current_release/uploadUsageStatistics2024.php", "ok");
  // Takes away the fixture's recorder so that the record goes through the real upload code to the
  // local server. TearDown restores the former sender.
  SetUsageReportSender({});
  InstallUsageUploads();
  TEnv exe("KEST_MUSCLE_PATH", DataPath("external/fake_muscle3.sh").string());
  const fs::path input = Dir / "in.fa";
  WriteFileBytes(input, ">a\nACGTACGT\n>b\nACGTACGA\n");
  // The refused run comes first. The one request found at the end must then belong to the allowed
  // run, and a record sent by the refused one would have had the whole second run to show up.
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    SetUsageConsentQuery([allowed] { return allowed; });
    // Without this the second pass would go on with the aligner of the first.
    FreeAligner();
    Element = TElement{};
    Element.Output = Dir / "usage.kst";
    auto pack = Request(ppMuscle, {"datatype=snNucleotide"});
    Align(input, *pack);
    ASSERT_TRUE(Element.Written);
    EXPECT_LT(D_Align()->StartTime, D_Align()->EndTime);
  }
  // The record may reach the server after the element has ended, so the test waits up to about 3 s
  // for it.
  for (int i = 0; i < 300 && server.Requests().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto body = nlohmann::ordered_json::parse(THttpsStandIn::Body(requests[0]));
  EXPECT_EQ(body["[Analysis Settings]"]["Statistical Method"], "MUSCLE");
  EXPECT_EQ(body["[General Info]"]["No. of Taxa"], 2);
}

// Without a workflow the dispatcher's request does not keep the aligner, which lives until its run has ended.
TEST_F(D_AlignRuns, RequestWithoutAWorkflowReleasesTheAlignerAfterItsRun) {
  LoadAlignerInput(DataPath("clustalw/sets/dna02.fa").string(), snNucleotide);
  // No owner is set, so the resolver finds no element and nothing asks to keep the aligner.
  TProcessPack pack{ppAlign, ppClustalW};
  pack.Settings.Add("DataType=DNA");
  pack.Dispatch();
  // Once Dispatch returns the aligner is no longer reachable through D_Align(), although its run
  // goes on.
  EXPECT_EQ(D_Align(), nullptr) << "a later request needs its own input";
  // With no element to signal the end, the usage record is the sign that the run has finished.
  ASSERT_TRUE(WaitUntil([this] { return Reports.size() == 1; }));
  // The wait returns as soon as the record is there, so calls queued behind it get their turn
  // before the log is checked.
  RecordingUI().ProcessQueuedCalls();
  const auto summary = nlohmann::ordered_json::parse(Reports[0]);
  EXPECT_EQ(summary["[General Info]"]["No. of Taxa"], 12);
  EXPECT_FALSE(Element.Ended);
  EXPECT_TRUE(RecordingUI().Log().empty());
}

// Placement runs align on a worker that waits for each run while the window thread stays free.
TEST_F(D_AlignRuns, PlacementPairsAlignTheTargetWithEachReferenceOnAWorker) {
  TEnv exe("KEST_MUSCLE_PATH", DataPath("external/fake_muscle3.sh").string());
  const TFasta set = ParseFasta(ReadFileBytes(DataPath("clustalw/sets/dna02.fa")));
  // Three rows go into the file. The fourth row of the set stays outside and serves as the
  // analysis's own target in the last case.
  TFasta three{{set.Names[0], set.Names[1], set.Names[2]}, {set.Rows[0], set.Rows[1], set.Rows[2]}};
  const fs::path input = Dir / "three.fa";
  WriteFileBytes(input, FastaText(three));
  // MUSCLE's target is the last row; ClustalW's the analysis's target, or the last row when it has none.
  struct TCase {
    const char* Name;
    bool Clustal;
    bool InfoTarget;
  };
  for (const TCase& c : {TCase{"MUSCLE", false, false}, TCase{"ClustalW, no target given", true, false},
                         TCase{"ClustalW, the analysis's target", true, true}}) {
    SCOPED_TRACE(c.Name);
    const bool clustal = c.Clustal;
    FreeAligner();
    LoadAlignerInput(input.string(), snNucleotide);
    // One pack serves both aligners: the MUSCLE requests here name the data type "datatype", the
    // ClustalW ones "DataType", so both entries are added.
    TProcessPack pack{ppAlign, clustal ? ppClustalW : ppMuscle, ppPhyloQ};
    pack.Settings.Add("datatype=snNucleotide");
    pack.Settings.Add("DataType=DNA");
    TAnalysisInfo info;
    if (c.InfoTarget) {
      info.PhyloQTargetName = set.Names[3];
      info.PhyloQTargetSequence = set.Rows[3];
    }
    std::unique_ptr<TSequenceList> pairs;
    std::string error;
    std::atomic<bool> done{false};
    // An exception that left the thread function would end the program, so its text is carried out
    // in error and asserted after the join. Setting done comes last, when pairs or error is
    // complete.
    std::thread worker([&] {
      try {
        pairs = clustal ? PairwiseAlignWithClustalW(pack, info) : PairwiseAlignWithMuscle(pack, false);
      } catch (const std::exception& e) {
        error = e.what();
      }
      done = true;
    });
    // An expectation and not an assertion: on a time-out the test must still reach join, because
    // destroying a joinable thread ends the program.
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(error.empty()) << error;
    // With a target from the analysis the three loaded rows are references. Otherwise the last of
    // them is the target and two remain.
    const int32_t references = c.InfoTarget ? 3 : 2;
    ASSERT_EQ(pairs->Count(), 2 * references);
    // The result is a flat list of pairs: even places hold the target, odd place i holds reference
    // i / 2. With two references, places 0 to 3 are target, row 0, target, row 1.
    for (int32_t i = 0; i < 2 * references; ++i) {
      const TSequence& s = *pairs->GetItems(i);
      const std::string& name = i % 2 == 0 ? (c.InfoTarget ? set.Names[3] : three.Names[2])
                                           : three.Names[static_cast<size_t>(i / 2)];
      const std::string& row =
          i % 2 == 0 ? (c.InfoTarget ? set.Rows[3] : three.Rows[2]) : three.Rows[static_cast<size_t>(i / 2)];
      EXPECT_EQ(s.SeqName, name);
      std::string residues = s.GetSeqData();
      // Gaps differ from pair to pair, so they are removed and the residues compared with the
      // loaded row.
      std::erase(residues, '-');
      EXPECT_EQ(residues, row);
    }
    EXPECT_EQ(D_Align()->Sequences->Count(), 3) << "the aligner keeps its own rows";
  }
  // The pairwise call waits for its runs, which need the window thread to handle queued calls.
  // Made from that very thread it has to throw instead of waiting.
  EXPECT_THROW(PairwiseAlignWithMuscle(*Request(ppMuscle, {}), false), EKestError)
      << "not on the window thread";
}

TEST(D_Align, DataKindOfConvertedRows) {
  struct Case {
    std::vector<std::string> Rows;
    bool Nucleotide;
  };
  // Ambiguity codes such as R, Y, K or W do not speak against nucleotides, and gaps and lower case
  // are accepted. In "MKVLFEPQIL" seven of the ten letters belong to the amino acid set, which
  // gives 63 against at most 3.
  const std::vector<Case> cases = {
      {{"ACGTACGTAC", "acgt-acgta"}, true},
      {{"ACGTN?", "RYKMSW"}, true},
      // 8 of E/F/I/L/P/Q against 80 nucleotide letters stay nucleotide (72 < 80); 9 do not (81).
      {{std::string(80, 'A') + std::string(7, 'E') + "F"}, true},
      {{std::string(80, 'A') + std::string(8, 'L') + "P"}, false},
      {{"MKVLFEPQIL"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsLookNucleotide(c.Rows), c.Nucleotide) << c.Rows[0];

  const auto dir = MakeTempDir("kinds");
  WriteFileBytes(dir / "dna.fa", ">a\nACGTACGT\n>b\nACGTTCGT\n");
  WriteFileBytes(dir / "prot.fa", ">a\nMKVLFEPQ\n>b\nMKVLFEPE\n");
  // With snNoToken the kind is worked out from the rows. A stated kind wins over them, so the
  // protein file loaded as nucleotide has IsDNA set and the DNA file loaded as protein does not.
  for (auto [file, kind, dna] :
       {std::tuple{"dna.fa", snNoToken, true}, std::tuple{"prot.fa", snNoToken, false},
        std::tuple{"prot.fa", snNucleotide, true}, std::tuple{"dna.fa", snProtein, false}}) {
    FreeAligner();
    LoadAlignerInput((dir / file).string(), kind);
    EXPECT_EQ(D_Align()->Sequences->IsDNA, dna) << file << " " << kind;
    EXPECT_EQ(D_Align()->Sequences->Count(), 2);
  }
  // A second load keeps the first file's rows.
  LoadAlignerInput((dir / "prot.fa").string(), snNoToken);
  EXPECT_FALSE(D_Align()->Sequences->IsDNA);
  FreeAligner();
}

TEST(D_Align, FailuresNameTheirCause) {
  const auto dir = MakeTempDir("fails");
  WriteFileBytes(dir / "one.fa", ">a\nACGTACGT\n");
  WriteFileBytes(dir / "bad.kst", "this is no native file\n");
  WriteFileBytes(dir / "s.KAS", "x");
  auto error = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      FreeAligner();
      return std::string(e.what());
    }
    FreeAligner();
    return std::string("<none>");
  };
  RegisterBatchAlignmentLauncher();
  FreeAligner();
  TProcessPack muscle{ppAlign, ppMuscle};
  muscle.Settings.Add("datatype=snNucleotide");
  // Calls the launcher directly with no input loaded. The same pack is used again below, once
  // there are rows.
  EXPECT_EQ(error([&] { RunBatchAlignment(dtdoAlign, muscle); }), "You must first load data for alignment");
  EXPECT_EQ(error([&] { LoadAlignerInput((dir / "s.KAS").string(), snNucleotide); }),
            "PROGRAMING ERROR: This function should not be used to re-load an Alignment Session file");
  EXPECT_EQ(error([&] { LoadAlignerInput((dir / "bad.kst").string(), snNucleotide); }),
            "Failed to parse input KEST file");
  {
    // The braces end the variable's life with the case, so the next block sets its own path from a
    // restored environment.
    TEnv exe("KEST_MUSCLE_PATH", DataPath("external/fake_muscle3.sh").string());
    EXPECT_EQ(error([&] {
                LoadAlignerInput((dir / "one.fa").string(), snNucleotide);
                muscle.Dispatch();
              }),
              "At least two sequences need to be provided for alignment.");
  }
  {
    TEnv exe("KEST_MUSCLE_PATH", (dir / "no-such-muscle").string());
    // Two rows, so that the check for at least two sequences passes and the absent program is what
    // stops the run.
    WriteFileBytes(dir / "two.fa", ">a\nACGT\n>b\nACGA\n");
    EXPECT_EQ(
        error([&] {
          LoadAlignerInput((dir / "two.fa").string(), snNucleotide);
          muscle.Dispatch();
        }),
        "KEST installation appears to be corrupted, as critical MUSCLE files are missing.  Please reinstall "
        "KEST.");
  }
  // ClustalW tells its start-up faults in a warning instead.
  RecordingUI().Clear();
  TProcessPack clustal{ppAlign, ppClustalW};
  // Not wrapped in the helper, because no exception is expected: Dispatch returns and one message
  // is logged. The aligner is therefore freed by hand at the end.
  LoadAlignerInput((dir / "one.fa").string(), snNucleotide);
  clustal.Dispatch();
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Text,
            "An unexpected error occurred while performing sequence alignment with ClustalW. At least two "
            "sequences need to be provided for alignment.");
  FreeAligner();
  RecordingUI().Clear();
}

TEST(D_Align, MuscleValuesAreCheckedAgainstTheOptionFile) {
  struct Case {
    std::string Setting;
    std::string Error;  // empty: accepted, with the flag
    std::string Flag;
  };
  // The limits are those of the option file. Gap Open may not exceed 0, so 0.5 is refused and -2.9
  // passes; Max Iterations starts at 1 and Max Memory at 256, so 0 and 255 are refused. Choices
  // become lower case without blanks, as in "Neighbor Joining" to "neighborjoining", and an error
  // repeats the label as the caller spelled it.
  const std::vector<Case> cases = {
      {"Gap Open=-2.9", "", "-gapopen=-2.9"},
      {"Gap Open=0.5", "invalid value for the MUSCLE option \"Gap Open\": 0.5", ""},
      {"Gap Open=abc", "invalid value for the MUSCLE option \"Gap Open\": abc", ""},
      {"Max Iterations=0", "invalid value for the MUSCLE option \"Max Iterations\": 0", ""},
      {"Max Memory in MB=255", "invalid value for the MUSCLE option \"Max Memory in MB\": 255", ""},
      {"Max Memory in MB=4096", "", "-maxmb=4096"},
      {"Cluster Method (Iterations 1,2)=Neighbor Joining", "", "-cluster1=neighborjoining"},
      {"Clustering Method (Iteration 1,2)=upgmb", "", "-cluster1=upgmb"},
      {"Cluster Method (Other Iterations)=Nearest",
       "invalid value for the MUSCLE option \"Cluster Method (Other Iterations)\": Nearest", ""},
      {"Min Diag Length (lambda)=-1", "invalid value for the MUSCLE option \"Min Diag Length (lambda)\": -1",
       ""},
      // Greyed in the dialog, as the installed MUSCLE does not take it: left out.
      {"Max Iterations=Not Applicable", "", ""},
  };
  for (const Case& c : cases) {
    TStringList settings;
    settings.Add(c.Setting);
    try {
      const auto flags = MuscleOptionFlags(settings, snNucleotide);
      // Catches a value that passed although an error was expected; the handler below covers the
      // opposite case by comparing the thrown text with the empty one.
      EXPECT_TRUE(c.Error.empty()) << c.Setting;
      EXPECT_EQ(flags, c.Flag.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Flag})
          << c.Setting;
    } catch (const EKestError& e) {
      EXPECT_EQ(e.what(), c.Error) << c.Setting;
    }
  }
  // The same setting gives a flag for proteins and is silently left out for nucleotides, because
  // the two kinds have separate option files.
  TStringList amino;
  amino.Add("Hydrophobicity Multiplier=1.5");
  EXPECT_EQ(MuscleOptionFlags(amino, snProtein), std::vector<std::string>{"-hydrofactor=1.5"});
  EXPECT_TRUE(MuscleOptionFlags(amino, snNucleotide).empty()) << "the nucleotide file has no such option";
}

TEST(D_Align, NativeFileOfRowsAsTheFormatSays) {
  TSequenceList list;
  // Set by hand, as these rows do not come through the loader that would work out the kind.
  list.IsDNA = true;
  for (auto [name, row] :
       {std::pair<const char*, const char*>{"taxon one",
                                            "TCGCAAGTCCNCCTTGTCGCATGACCTCCCACTATTTTATCTACCTGACAAT"
                                            "GGCTGATGGTCGGTGTTAnTCTGAAGCTGAAGCAGCCATTCTACTGGAGTCG"
                                            "AAGCCTCTTTCAGGGT"},
        {"b",
         "GGTTT-G-TCGCGCGTGT--TCAGCACATTGCGTCTCCCGCG-AAGCACG---TGGCTTTAG-CCATAACGAC-"
         "GTTTTACATGCGTGGGACG-T-C-GG"}}) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = name;
    s->SeqData = row;
    list.Add(std::move(s));
  }
  // Guards the split literal: its pieces must add up to 120 sites before the text is compared with
  // the stored file.
  ASSERT_EQ(list.GetItems(0)->GetSeqLength(), 120);
  EXPECT_EQ(NativeFileText(list, false, "Standard"), ReadFileBytes(DataPath("external/writer_rows.kst")));
  // As coding data the text gains a CodeTable entry and a Domain line starting at codon position
  // 1. Blanks turn into underscores in both the table's name and the taxon's.
  const std::string coding = NativeFileText(list, true, "Vertebrate Mitochondrial");
  EXPECT_NE(coding.find("!Format DataType=DNA indel=- CodeTable=Vertebrate_Mitochondrial;\n\n"
                        "!Domain=Data property=Coding CodonStart=1;\n#taxon_one\n"),
            std::string::npos);
  // A name that the reader's cleaning would change is quoted.
  list.GetItems(1)->SeqName = "Sp_01";
  // "taxon one" is written as #taxon_one, so a name that really contains an underscore needs the
  // quotes to be told apart from one with a blank.
  EXPECT_NE(NativeFileText(list, false, "Standard").find("\n#'Sp_01'\n"), std::string::npos);
}

TEST(OptionFiles, DefaultFilesHoldTheirSettingsInOrder) {
  // The caller owns the model, and pointers from FindSetting point into it. The model has to be
  // kept in a variable, or used up within one statement, while such a pointer is in use.
  auto load = [](const std::string& name, TSnTokenCode kind) {
    auto model = std::make_unique<TOptionsGridModel>();
    model->LoadSettingsFromJsonFile(GetPrivateFile("Private/json/" + name, true), kind);
    return model;
  };
  // These counts include section headings, which are stored as settings of their own.
  EXPECT_EQ(load("clustal_dna.json", snNucleotide)->Settings.size(), 12u);
  EXPECT_EQ(load("clustal_codons.json", snCoding)->Settings.size(), 16u);
  EXPECT_EQ(load("clustal_amino.json", snProtein)->Settings.size(), 15u);
  EXPECT_EQ(load("iqtree_DNA_model_selection.json", snNucleotide)->Settings.size(), 20u);
  EXPECT_EQ(load("iqtree_DNA_tree_inference.json", snNucleotide)->Settings.size(), 32u);
  EXPECT_EQ(load("iqtree_codon_model_selection.json", snCoding)->Settings.size(), 21u);

  auto names = [](const TOptionsGridModel& m) {
    std::vector<std::string> out;
    for (const auto& s : m.Settings) out.push_back(s->Name());
    return out;
  };
  const auto codons = load("muscle_codons.json", snCoding);
  EXPECT_EQ(names(*codons),
            (std::vector<std::string>{"Gap Penalties", "Gap Open", "Gap Extend", "Hydrophobicity Multiplier",
                                      "Memory/Iterations", "Max Memory in MB", "Max Iterations",
                                      "Advanced Options", "Genetic Code", "Cluster Method (Iterations 1,2)",
                                      "Cluster Method (Other Iterations)", "Min Diag Length (Lambda)"}));
  // A heading is recognised by its marker value and is read-only. ClustalFileSettings relies on
  // the same marker to leave headings out.
  for (const char* heading : {"Gap Penalties", "Memory/Iterations", "Advanced Options"}) {
    EXPECT_EQ(codons->FindSetting(heading)->GetStringValue(), SectionHeaderValue);
    EXPECT_TRUE(codons->FindSetting(heading)->FIsReadOnly);
  }
  // One table covers float and integer settings. A double holds the 32-bit limits used as bounds
  // exactly, so integer settings can be compared with it as well.
  struct Range {
    const char* File;
    const char* Name;
    double Value, Min, Max;
  };
  for (const Range& r : {Range{"muscle_dna.json", "Gap Open", -400, -2147483648.0, 0},
                         Range{"muscle_amino.json", "Gap Open", -2.9, -2147483648.0, 0},
                         Range{"muscle_dna.json", "Gap Extend", 0, -2147483648.0, 0},
                         Range{"muscle_amino.json", "Hydrophobicity Multiplier", 1.2, 0, 2147483647.0},
                         Range{"muscle_dna.json", "Max Memory in MB", 2048, 256, 2147483647.0},
                         Range{"muscle_dna.json", "Max Iterations", 16, 1, 2147483647.0},
                         Range{"muscle_dna.json", "Min Diag Length (Lambda)", 24, 0, 2147483647.0}}) {
    SCOPED_TRACE(std::string(r.File) + " " + r.Name);
    const auto m = load(r.File, snNucleotide);
    const TAnalysisSetting* s = m->FindSetting(r.Name);
    ASSERT_NE(s, nullptr);
    // The loaded setting's own type picks the branch. A float must also have step 0.1 and two
    // decimals; anything that is neither float nor integer stops at the assertion below.
    if (const auto* f = dynamic_cast<const TFloatAnalysisSetting*>(s)) {
      EXPECT_DOUBLE_EQ(f->FValue, r.Value);
      EXPECT_DOUBLE_EQ(f->FMin, r.Min);
      EXPECT_DOUBLE_EQ(f->FMax, r.Max);
      EXPECT_DOUBLE_EQ(f->FIncrement, 0.1);
      EXPECT_EQ(f->FPrecision, 2);
    } else {
      const auto* i = dynamic_cast<const TIntegerAnalysisSetting*>(s);
      ASSERT_NE(i, nullptr);
      EXPECT_EQ(i->FValue, r.Value);
      EXPECT_EQ(i->FMin, r.Min);
      EXPECT_EQ(i->FMax, r.Max);
    }
  }
  // The temporary model lives until the end of the statement, long enough to read the step of 256
  // from it.
  EXPECT_EQ(dynamic_cast<const TIntegerAnalysisSetting*>(
                load("muscle_dna.json", snNucleotide)->FindSetting("Max Memory in MB"))
                ->FIncrement,
            256);
  // Points into codons, which therefore stays alive up to the last check on the list.
  const auto* code = dynamic_cast<const TPickListAnalysisSetting*>(codons->FindSetting("Genetic Code"));
  ASSERT_NE(code, nullptr);
  // The comparison covers the order as well as the names, so moving an entry in the file fails
  // here.
  const std::vector<std::string> codes = {"Standard",
                                          "Vertebrate Mitochondrial",
                                          "Invertebrate Mitochondrial",
                                          "Yeast Mitochondrial",
                                          "Mold Mitochondrial",
                                          "Protozoan Mitochondrial",
                                          "Coelenterate Mitochondrial",
                                          "Mycoplasma",
                                          "Spiroplasma",
                                          "Ciliate Nuclear",
                                          "Dasycladacean Nuclear",
                                          "Hexamita Nuclear",
                                          "Echinoderm Mitochondrial",
                                          "Euplotid Nuclear",
                                          "Bacterial Plastid",
                                          "Plant Plastid",
                                          "Alternative Yeast Nuclear",
                                          "Ascidian Mitochondrial",
                                          "Flatworm Mitochondrial",
                                          "Blepharisma Macronuclear",
                                          "Chlorophycean Mitochondrial",
                                          "Trematode Mitochondrial",
                                          "Scenedesmus obliquus Mitochondrial",
                                          "Thraustochytrium Mitochondrial"};
  EXPECT_EQ(code->GetItems(), codes);
  EXPECT_EQ(code->GetStringValue(), "Standard");

  const auto ms = load("iqtree_DNA_model_selection.json", snNucleotide);
  // Headings such as "Input Data" stand in the list at the place where their group begins.
  EXPECT_EQ(names(*ms), (std::vector<std::string>{"Input Data",
                                                  "Alignment File",
                                                  "Data Type",
                                                  "Tree File",
                                                  "General Parameters",
                                                  "Starting Tree",
                                                  "Outgroup Sequence",
                                                  "Specify a seed for the run (-seed)",
                                                  "Number of Threads",
                                                  "Correct for Ascertainment bias (+ASC)",
                                                  "Median approximation for Gamma rate heterogeneity",
                                                  "Model Selection Parameters",
                                                  "Selection Criterion",
                                                  "Model Test",
                                                  "State frequency",
                                                  "Rate heterogeneity",
                                                  "Model Restriction",
                                                  "Use Full Tree Search",
                                                  "Custom Parameters",
                                                  "Additional Command Flags"}));
  for (auto [name, value] :
       {std::pair{"Data Type", "DNA"}, std::pair{"Starting Tree", "BIONJ Tree"},
        std::pair{"Outgroup Sequence", "First Taxon"}, std::pair{"Selection Criterion", "Akaike (AIC)"},
        std::pair{"Model Test", "TESTONLY"}, std::pair{"Model Restriction", "Nuclear"},
        std::pair{"Use Full Tree Search", "Enabled"}})
    EXPECT_EQ(ms->FindSetting(name)->GetStringValue(), value) << name;
  const auto codon = load("iqtree_codon_model_selection.json", snCoding);
  // Checked by position: the codon file has its code table in fourth place, where the DNA list has
  // "Tree File".
  EXPECT_EQ(codon->Settings[3]->Name(), "Genetic Code Table");
  EXPECT_EQ(codon->Settings[3]->GetStringValue(), "The Standard Code");
  EXPECT_EQ(codon->FindSetting("Data Type")->GetStringValue(), "CODON");
  const auto ti = load("iqtree_DNA_tree_inference.json", snNucleotide);
  // Numbers are compared as the text the setting returns, so the format counts too: "0.50" keeps
  // its trailing zero.
  for (auto [name, value] :
       {std::pair{"No. of initial parsimony trees", "100"}, std::pair{"No. of candidate trees to keep", "5"},
        std::pair{"No. of stop iterations", "100"}, std::pair{"Perturbation strength", "0.50"},
        std::pair{"SH-aLRT Branch Test", "1000"}, std::pair{"Approximate Bayes Test", "Yes"},
        std::pair{"Bootstrap Type", "Ultrafast"}, std::pair{"No. of bootstrap replicates", "1000"},
        std::pair{"Min correlation coefficient", "0.99"}})
    EXPECT_EQ(ti->FindSetting(name)->GetStringValue(), value) << name;
}

}  // namespace
}  // namespace kest
