/*
 * Checks the imputation of wild, mutant and missing states in single-cell sequences at three
 * levels: the state and clone types alone, single steps of the thread called by hand on states the
 * test writes, and whole runs on fixture cells. The thread tests get their analysis from one
 * helper that builds it in memory, and the thread takes ownership of it. Whole runs go either
 * directly through Start and WaitFor, or through the starter, whose termination handlers run only
 * when the test processes the queued calls. The display callback is shared by the whole program
 * and captures a test's local variables, so the tests that set it replace it with an empty one at
 * their end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessTreeCmds.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "tumour/zezi/ZeziThread.h"
#include "tumour/zezi/ZeziTypes.h"

namespace kest {
namespace {

using namespace test;

// C and G stay at zero, so an update can only choose between A (wild) and T (mutant). The order A,
// C, G, T is what makes AncStates[3] the probability of T further down.
TAncStateRecArray Probs(double a, double t) {
  return {{"A", a}, {"C", 0}, {"G", 0}, {"T", t}};
}

// The fallback text differs from the error messages compared here, so a call that should fail but
// passes silently also fails the comparison.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<nothing raised>";
}

TEST(ZeziTypes, LettersNamesAndUpdates) {
  EXPECT_EQ(SnvStateFromText("t"), zsMutant);
  EXPECT_EQ(SnvStateFromText("a"), zsWild);
  EXPECT_EQ(SnvStateFromText("?"), zsMissing);
  for (const char* bad : {"n", "-"})
    EXPECT_EQ(ErrorOf([&] { SnvStateFromText(bad); }), std::string("invalid ZEZI snv info: got ") + bad +
                                                           " but expected one of \"T\", \"A\", or \"?\"");

  // The updates of a case are applied in order to one info, each with its own threshold flag;
  // Current and CallText are compared after the last one.
  struct TCase {
    const char* Name;
    char Observed;
    std::vector<std::pair<TAncStateRecArray, bool>> Updates;
    char Current;
    const char* CallText;
  };
  // The threshold of 0.7 is inclusive: T at 0.7 turns an observed A into T, while 0.69 leaves the
  // A alone. Without the threshold the larger probability wins, and 0.5 against 0.5 goes to T
  // because it stands later in the array.
  const TCase cases[] = {
      {"threshold reached: false negative", 'A', {{Probs(0.3, 0.7), true}}, 'T', "FN"},
      {"below the threshold: nothing", 'A', {{Probs(0.31, 0.69), true}}, 'A', "-"},
      {"a tie without threshold picks the later state", 'A', {{Probs(0.5, 0.5), false}}, 'T', "FN"},
      {"mutant corrected: false positive", 'T', {{Probs(0.8, 0.2), true}}, 'A', "FP"},
      {"missing imputed wild", '?', {{Probs(0.9, 0.1), true}}, 'A', "MB"},
      {"back and forth", 'T', {{Probs(0.8, 0.2), true}, {Probs(0.1, 0.9), true}}, 'T', "-"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TZeziSnvInfo snv = TZeziSnvInfo::CreateFromChar(c.Observed);
    EXPECT_EQ(snv.CallType, zcNoChange);
    // The call compares the current state with the observed letter, not with the state before the
    // update: an observed T that goes to A at 0.8 and back to T at 0.9 ends as no change.
    for (const auto& [probs, threshold] : c.Updates) snv.Update(probs, threshold);
    EXPECT_EQ(snv.StateChar(), c.Current);
    EXPECT_EQ(snv.CallTypeText(), c.CallText);
  }
  TZeziSnvInfo missing = TZeziSnvInfo::CreateFromChar('?');
  missing.Update(Probs(0.9, 0.1), true);
  EXPECT_EQ(missing.CurrentStateName(), "wild");
  EXPECT_EQ(missing.ObservedStateName(), "?");
  // C wins with 0.8 and passes the threshold, but it is not a state a site can hold, so the update
  // raises an error that names the winning letter.
  TZeziSnvInfo odd = TZeziSnvInfo::CreateFromChar('A');
  EXPECT_EQ(ErrorOf([&] {
              odd.Update({{"A", 0.1}, {"C", 0.8}, {"G", 0}, {"T", 0.1}}, true);
            }),
            "invalid ZEZI snv info: got C but expected one of \"T\", \"A\", or \"?\"");
}

TEST(ZeziTypes, ClonesKeepOrderAndNoDuplicatesThroughAddAll) {
  TZeziCLone a, b;
  for (int c : {3, 1, 4}) a.Add(c);
  for (int c : {4, 5, 3, 9}) b.Add(c);
  // Cells already present keep their place and the new ones follow in the order of the argument:
  // 3, 1, 4 joined by 4, 5, 3, 9 gives 3, 1, 4, 5, 9.
  a.AddAll(b);
  EXPECT_EQ(a.Cells, (std::vector<int32_t>{3, 1, 4, 5, 9}));
  // Here the list is read while it is also the one being added to; it must neither grow nor
  // change.
  a.AddAll(a);
  EXPECT_EQ(a.Count(), 5);
  // Five cells have the indexes 0 to 4; an index past the end gives -1 instead of an error.
  EXPECT_EQ(a.GetCell(5), -1);
  // The 1 is already there, so this must not store a second copy that the Remove after it could
  // leave behind.
  a.Add(1);
  a.Remove(1);
  EXPECT_EQ(a.Cells, (std::vector<int32_t>{3, 4, 5, 9}));
  a.RemoveAll(b);
  EXPECT_EQ(a.Cells, (std::vector<int32_t>{}));
  b.RemoveAll(b);
  EXPECT_EQ(b.Count(), 0);
}

// An analysis of the given cells, as the launcher prepares it.
TTreeRun CellsRun(const TStringList& seqs, const TStringList& names) {
  TTreeRun run;
  run.Info = std::make_unique<TAnalysisInfo>();
  run.Progress = std::make_unique<TRuntimeProgress>();
  TAnalysisInfo& info = *run.Info;
  info.InitialUsrOperation = dtdoZEZI;
  info.MyDistPack = std::make_unique<TDistPack>();
  info.MyDistPack->AddType(gdOneNuc);
  info.MyDistPack->AddType(gdJukesCantor);
  info.MyTreePack = std::make_unique<TTreePack>();
  for (TTreeType t : {ttInferTree, ttML, ttAncState}) info.MyTreePack->AddType(t);
  info.ReplaceSeqStrings(seqs);
  info.MyOtuNames.Assign(names);
  info.NoOfSeqs = seqs.Count();
  // The number of sites comes from the first sequence, so the list must not be empty and the
  // sequences are taken to be equally long.
  info.NoOfSites = static_cast<int32_t>(seqs[0].size());
  info.NumberOfThreads = 1;
  info.MLSearchFilter = -1;
  info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  // The analysis gets a plain pointer while the run keeps ownership. Moving the run moves only the
  // unique_ptr, so the address stays good as long as both parts travel together.
  info.SetRuntimeProgress(run.Progress.get());
  return run;
}

TEST(ZeziThread, BranchesLongerThanTheThresholdStartClones) {
  // Four cells and the normal cell: ((c0,c1)5,(c2,c3)6)7 joined to normal at 8; 10 sites, 25 % = 2.5.
  for (const bool threeNew : {true, false}) {
    SCOPED_TRACE(threeNew ? "3 new mutations" : "2 new mutations");
    const std::string left = threeNew ? "TTTTAAAAAA" : "TTTAAAAAAA";
    const std::string right = "TAAAATTAAA";
    TStringList seqs{left, left, right, right}, names{"c0", "c1", "c2", "c3"};
    TZeziThread z(CellsRun(seqs, names), 25.0);
    EXPECT_DOUBLE_EQ(z.MaxIdenticalSnvDiffs, 2.5);
    // Four cells went in; the constructor appends the fifth sequence, the normal cell, which is A
    // at each site.
    ASSERT_EQ(z.Seqs.Count(), 5);
    EXPECT_EQ(z.Seqs[4], "AAAAAAAAAA");
    // With five leaves, 0 to 4, the inner nodes are numbered from 5, so SetNode(0, ...) describes
    // node 5 and SetNode(3, ...) the root, node 8.
    TTreeData tree(5, true, false, false);
    tree.SetNode(0, 0, 1);
    tree.SetNode(1, 2, 3);
    tree.SetNode(2, 5, 6);
    tree.SetNode(3, 7, 4);
    // The sequences belong to nodes 5 to 8 in that order. From node 7 to node 5 the T count rises
    // from one to four or to three, which is three new mutations (above 2.5) or two (below it).
    z.AnnotateClones(tree, {left, right, "TAAAAAAAAA", "AAAAAAAAAA"});
    ASSERT_EQ(z.Clones.size(), 4u);
    // Clones are stored by inner node: entry 0 is node 5 and entry 3 is the root.
    EXPECT_EQ(z.Clones[0]->Id, 5);
    if (threeNew) {
      EXPECT_EQ(z.Clones[0]->Cells, (std::vector<int32_t>{0, 1}));
      EXPECT_EQ(z.Clones[3]->Cells, (std::vector<int32_t>{2, 3}));
    } else {
      EXPECT_EQ(z.Clones[0]->Count(), 0);
      // Node 5 no longer starts a clone, so its cells fall to the root's clone together with the
      // others.
      EXPECT_EQ(z.Clones[3]->Cells, (std::vector<int32_t>{0, 1, 2, 3}));
    }
    // Node 6 adds two mutations and node 7 one, both under 2.5, so their entries exist but stay
    // empty in either case.
    EXPECT_EQ(z.Clones[1]->Count(), 0);
    EXPECT_EQ(z.Clones[2]->Count(), 0);
  }
}

TEST(ZeziThread, AClonesInformativeSiteTakesTheAveragedState) {
  TStringList seqs{"TA", "T?", "??", "??"}, names{"c0", "c1", "c2", "c3"};
  TZeziThread z(CellsRun(seqs, names), 10.0);
  const std::pair<double, double> site0[4] = {{0.1, 0.9}, {0.4, 0.6}, {0.55, 0.45}, {0.6, 0.4}};
  for (int c = 0; c < 4; ++c) {
    z.SnvInfos[c][0].AncStates = Probs(site0[c].first, site0[c].second);
    // Site 2 averages (0.1 + 0.9 + 0.9 + 0.9) / 4 = 0.7 for T. The A that cell 0 keeps therefore
    // shows that the site was passed over, not that its average was too weak.
    z.SnvInfos[c][1].AncStates = Probs(c == 0 ? 0.9 : 0.1, c == 0 ? 0.1 : 0.9);
  }
  auto clone = std::make_unique<TZeziCLone>();
  for (int c = 0; c < 4; ++c) clone->Add(c);
  z.Clones.push_back(std::move(clone));
  z.ImputeClones();
  // Imputing works on the SnvInfos; the letters in Seqs, checked below, follow from them in this
  // step.
  z.UpdateSequencesFromSnvInfos();
  // Site 1 is seen in two cells: all four take T (averaged 0.5875, below the 0.7 threshold). Site 2 is
  // seen in one cell only and stays.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(z.Seqs[c][0], 'T') << c;
  EXPECT_EQ(z.SnvInfos[2][0].CallTypeText(), "MB");
  // The clone's average replaces the cell's own value of 0.4: (0.9 + 0.6 + 0.45 + 0.4) / 4 =
  // 0.5875.
  EXPECT_NEAR(z.SnvInfos[3][0].AncStates[3].Prob, 0.5875, 1e-12);
  EXPECT_EQ(z.Seqs[0][1], 'A');
  EXPECT_EQ(z.Seqs[2][1], '?');
}

TEST(ZeziThread, BadLettersFailTheConstructor) {
  TStringList seqs{"AT", "AN", "TT"}, names{"a", "b", "c"};
  EXPECT_EQ(ErrorOf([&] { TZeziThread z(CellsRun(seqs, names), 10.0); }),
            "invalid ZEZI snv info: got N but expected one of \"T\", \"A\", or \"?\"");
}

// The two lists run in parallel: Names[i] belongs to Seqs[i].
struct TCells {
  TStringList Names, Seqs;
};

// Each sequence must stand on one line, since a second line would be added as a further cell and
// shift the names against the sequences. A file that cannot be opened gives two empty lists, not
// an error.
TCells ReadFasta(const std::string& relative) {
  TCells cells;
  std::ifstream in(DataPath(relative));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '>')
      cells.Names.Add(line.substr(1));
    else
      cells.Seqs.Add(line);
  }
  return cells;
}

// The indexes follow the truth, so calls must have at least as many cells and sites. Three
// differing letters in two cells of ten sites give 3 / 20 = 0.15.
double Disagreement(const TStringList& calls, const TStringList& truth) {
  int64_t wrong = 0, all = 0;
  for (int c = 0; c < truth.Count(); ++c)
    for (size_t s = 0; s < truth[c].size(); ++s, ++all)
      if (calls[c][s] != truth[c][s]) ++wrong;
  return static_cast<double>(wrong) / static_cast<double>(all);
}

std::string LogText() {
  std::string text;
  for (const auto& shown : RecordingUI().Log()) text += shown.Kind + ": " + shown.Text + "\n";
  return text;
}

// Runs the queued GUI calls (termination handlers) until done or 120 s.
bool ProcessQueuedUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // The condition is tested before the deadline, so one that becomes true in the last round still
  // counts as done.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    RecordingUI().ProcessQueuedCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class ZeziRun : public ::testing::Test {
 protected:
  void SetUp() override { InstallAnalysisInfoParts(); }
};

TEST_F(ZeziRun, SimulatedCellsAreImputedCloserToTheTruth) {
  const TCells observed = ReadFasta("tumour/cells.fas");
  const TCells truth = ReadFasta("tumour/cells-truth.fas");
  ASSERT_EQ(observed.Seqs.Count(), 40);
  std::vector<int32_t> percents;
  std::unique_ptr<TAnalysisInfo> shown;
  SetZeziDisplay([&](std::unique_ptr<TAnalysisInfo> info) { shown = std::move(info); });
  auto z = std::make_unique<TZeziThread>(CellsRun(observed.Seqs, observed.Names), 2.0);
  z->OnProgress = [&](int32_t p) {
    // Returning false lets the run go on; the stop test below returns true from the same callback.
    percents.push_back(p);
    return false;
  };
  z->Start();
  // The wait ends only when the thread has finished, so percents and the results can be read
  // afterwards without a lock.
  z->WaitFor();
  ASSERT_TRUE(z->Success()) << z->GetMessagesText();
  EXPECT_EQ(percents, (std::vector<int32_t>{13, 26, 39, 52, 65, 78, 91}));
  TAnalysisInfo& info = *z->Info();
  EXPECT_EQ(info.NoOfSeqs, 40);
  ASSERT_TRUE(info.MyOriTreeList);
  const TTreeList& trees = *info.MyOriTreeList;
  ASSERT_EQ(trees.NoOfOTUs(), 40);
  // The normal cell was added for the run only and must be gone from the tree that is shown.
  for (int i = 0; i < 40; ++i) EXPECT_NE(trees.GetOTUName(i), "normal");
  EXPECT_FALSE(trees[0].GetIsOutgroupMember(39));

  // Missing calls count as disagreements in the observed data.
  const double before = Disagreement(observed.Seqs, truth.Seqs);
  TStringList imputed;
  for (int c = 0; c < 40; ++c) imputed.Add(z->Seqs[c]);
  const double after = Disagreement(imputed, truth.Seqs);
  RecordProperty("observed_disagreement", std::to_string(before));
  RecordProperty("imputed_disagreement", std::to_string(after));
  std::printf("disagreement with the truth: observed %.4f, imputed %.4f\n", before, after);
  EXPECT_LT(after, before);
  // The figures stored with the fixture (the run is deterministic on one thread).
  const auto figures = ReadTabTable("tumour/zezi-figures.txt");
  // The observed figure depends on the two fixture files alone, hence the narrow tolerance. The
  // imputed one may be at most 0.01 worse than stored, and better by any amount.
  EXPECT_NEAR(before, std::stod(figures.at("observed")), 1e-4);
  EXPECT_LE(after, std::stod(figures.at("imputed")) + 0.01);

  // The workbook read back by openpyxl.
  ASSERT_TRUE(info.ZeziResults);
  const auto dir = MakeTempDir("zezi");
  const std::string file = (dir / "zezi.xlsx").string();
  ASSERT_TRUE(info.ZeziResults->SaveFile(file, oftXlsx)) << info.ZeziResults->LastError();
  const std::string script = DataPath("tumour/read_zezi_sheet.py").string();
  const std::string command = "/usr/bin/python3 " + script + " " + file;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // The output is read to its end first, so the script cannot block on a full pipe; a nonzero exit
  // status then fails the test with that output.
  ASSERT_EQ(pclose(pipe), 0) << out;
  EXPECT_NE(out.find("sheet ZEZI Results"), std::string::npos) << out;
  EXPECT_NE(out.find("title Imputed Data for 40 cell sequences"), std::string::npos) << out;
  EXPECT_NE(out.find("sites 300 site-1 site-300"), std::string::npos) << out;
  EXPECT_NE(out.find("cell1 orig type|ZEZI type|PP wild|PP mutant|Imputation"), std::string::npos) << out;
  EXPECT_NE(out.find("legend FP = False Positive|FN = False Negative|MB = Missing Base/Info|- = No Change"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("calls ok"), std::string::npos) << out;
  SetZeziDisplay({});
}

TEST_F(ZeziRun, StopAtTheFirstReportEndsQuietly) {
  const TCells observed = ReadFasta("tumour/cells.fas");
  TStringList seqs, names;
  for (int c = 0; c < 8; ++c) {
    seqs.Add(observed.Seqs[c].substr(0, 60));
    names.Add(observed.Names[c]);
  }
  std::vector<int32_t> percents;
  auto z = std::make_unique<TZeziThread>(CellsRun(seqs, names), 2.0);
  z->OnProgress = [&](int32_t p) {
    percents.push_back(p);
    return true;
  };
  z->Start();
  z->WaitFor();
  EXPECT_FALSE(z->Success());
  EXPECT_TRUE(z->IsCancelled);
  // A stop asked for by the user is neither a success nor an error, so no message may be left
  // behind.
  EXPECT_TRUE(z->Messages().empty());
  EXPECT_EQ(percents, (std::vector<int32_t>{13}));
  EXPECT_EQ(z->Stage, 1);
}

// Through the starter, as the launcher hands the run over: the clone threshold comes from the analysis's
// settings; a finished run goes to the display with its workbook, a failed one is reported once.
TEST_F(ZeziRun, StarterRunsToTheDisplayOrReportsTheFailure) {
  const TCells observed = ReadFasta("tumour/cells.fas");
  TStringList seqs, names;
  for (int c = 0; c < 10; ++c) {
    seqs.Add(observed.Seqs[c].substr(0, 80));
    names.Add(observed.Names[c]);
  }
  // Each start takes the run over by move, so a fresh one is built each time.
  auto withThreshold = [&] {
    TTreeRun run = CellsRun(seqs, names);
    auto row = std::make_unique<TFloatAnalysisSetting>(0);
    row->SetName("% SNVs for Identical sequences");
    // Five percent of the 80 sites makes the clone threshold 4 differences.
    row->FValue = 5;
    run.Info->MySettings.emplace_back("% SNVs for Identical sequences", std::move(row));
    return run;
  };
  std::unique_ptr<TAnalysisInfo> shown;
  SetZeziDisplay([&](std::unique_ptr<TAnalysisInfo> info) { shown = std::move(info); });
  RecordingUI().Clear();
  ASSERT_TRUE(StartZeziThread(withThreshold()));
  // The starter returns while the thread still works. The count reaches zero only after the queued
  // termination handlers have run here.
  ASSERT_TRUE(ProcessQueuedUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }));
  ASSERT_TRUE(shown) << LogText();
  EXPECT_EQ(shown->NoOfSeqs, 10);
  EXPECT_TRUE(shown->ZeziResults);
  EXPECT_EQ(shown->MyOtuNames.IndexOf("normal"), -1);

  // Emptied so that a display call from the failing run would be noticed.
  shown.reset();
  TTreeRun broken = withThreshold();
  broken.Info->MyDistPack.reset();  // no model: the first search fails
  ASSERT_TRUE(StartZeziThread(std::move(broken)));
  ASSERT_TRUE(ProcessQueuedUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }));
  EXPECT_FALSE(shown);
  EXPECT_NE(LogText().find("ZEZI analysis failed with message - \""), std::string::npos) << LogText();
  SetZeziDisplay({});
}

}  // namespace
}  // namespace kest
