/*
 * Runs the whole clone search on small tumour samples, from read counts through the SNV alignment
 * and a parsimony search to the candidate clones. The fixture makes the alignment the active data,
 * fills an analysis record and lets the thread work on both, and the tests then read the log, the
 * trees and the candidates. Active data is shared by the whole program, so it is closed before and
 * after each test. Prepare must come before Run, because the thread only borrows the analysis
 * record.
 */
#include "tumour/data/OstrivaneThread.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "analysis/TreePack.h"
#include "core/KestErrors.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "shell/ActiveData.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "tumour/data/TumourParsers.h"

namespace kest {
namespace {

using namespace test;

class OstrivaneThreadTest : public ::testing::Test {
 protected:
  // The file opener and the analysis parts are installed first, since Prepare depends on them when
  // it reads the alignment and sets up the analysis.
  void SetUp() override {
    InstallDataFileOpener();
    InstallAnalysisInfoParts();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  void TearDown() override { ActiveData().CloseActiveData(); }

  // The samples' SNV alignment as the active data and an analysis prepared for a parsimony search, as the
  // module's launcher leaves them.
  void Prepare(const TTumorSampleProfileList& profiles, bool spr = true) {
    // The alignment holds the normal sequence besides the samples, so the number of sequences can
    // be one more than the number of samples.
    TOstrivaneAlignment alignment;
    alignment.BuildFromProfiles(profiles);
    ASSERT_TRUE(ReadDataFromLines(*alignment.GetStrings(true), false, "samples.kst"));
    Info = std::make_unique<TAnalysisInfo>();
    Info->InitialUsrOperation = dtdoMPTree;
    Info->MyTreePack = std::make_unique<TTreePack>();
    Info->MyTreePack->AddType(ttMP);
    // Without this entry the tree pack names no heuristic search, which the thread must refuse.
    if (spr) Info->MyTreePack->AddType(ttSPR);
    Info->MyTreePack->RandomAddReps = 10;
    Info->MyTreePack->SearchLevel = 3;
    Info->MaxNoOfTrees = 100;
    PrepareActiveDataForParsimony(*Info);
    // The thread gets an empty list to fill, so a count of 0 afterwards proves that no tree was
    // stored.
    Info->SetMyOriTreeList(std::make_unique<TTreeList>());
  }

  // The thread keeps plain pointers to Info and to the profiles, so both must outlive it. WaitFor
  // comes before the candidates are read, because they are built on the other thread. The returned
  // reference is valid until the next Run, which replaces Thread.
  TOstrivaneThread& Run(TTumorSampleProfileList& profiles) {
    Thread = std::make_unique<TOstrivaneThread>();
    Thread->Info = Info.get();
    Thread->SetProfiles(&profiles);
    Thread->Start();
    Thread->WaitFor();
    for (int32_t i = 0; i < Thread->CandidateClones.Count(); ++i)
      Trace += Thread->CandidateClones.GetClone(i)->Name + " " +
               Thread->CandidateClones.GetClone(i)->Sequence + "\n";
    return *Thread;
  }

  // Declared before Thread, so the thread object, which points to it, is destroyed first.
  std::unique_ptr<TAnalysisInfo> Info;
  std::unique_ptr<TOstrivaneThread> Thread;
  // The candidates, shown with a failure.
  std::string Trace;
};

std::unique_ptr<TTumorSampleProfileList> ReadProfiles(const std::string& relative) {
  TDefaultCloneDataParser parser;
  parser.SetFileName(DataPath(relative).string());
  std::string msg;
  EXPECT_TRUE(parser.Parse(msg)) << msg;
  return parser.GetProfiles();
}

// The header line is skipped, and names and parents are read only to reach the genotype. The set
// makes comparisons independent of order.
std::set<std::string> TruthGenotypes() {
  std::ifstream in(DataPath("tumour/clones-truth.txt"));
  std::string line, name, parent, genotype;
  std::getline(in, line);
  std::set<std::string> rows;
  while (in >> name >> parent >> genotype) rows.insert(genotype);
  return rows;
}

TEST_F(OstrivaneThreadTest, PureClonesGiveTheSimulatedGenotypesAsCandidates) {
  auto profiles = ReadProfiles("tumour/pure-reads.txt");
  Prepare(*profiles);
  ASSERT_EQ(Info->NoOfSeqs, 6);
  TOstrivaneThread& t = Run(*profiles);
  // The clone-frequency stage ends every run, after the candidates are built.
  EXPECT_FALSE(t.IsSuccess);
  ASSERT_EQ(t.Log.Text(), "need to replace this with TCloneFrequecyComputer version\r\n") << Trace;
  // Infinite sites: every SNV changes once on the most parsimonious tree.
  const int32_t snvs = profiles->NumSnvs();
  EXPECT_EQ(static_cast<int32_t>(Info->MyOriTreeList->GetItems(0)->Value()), snvs);
  // A rooted binary tree of 6 taxa has 2 * 6 - 1 = 11 nodes.
  EXPECT_EQ(t.NoOfNodes, 11);
  std::set<std::string> expected = TruthGenotypes();
  // The normal sequence carries no mutation and is no row of the truth file, so it is added by
  // hand.
  expected.insert(std::string(snvs, 'A'));
  std::set<std::string> found;
  for (int32_t i = 0; i < t.CandidateClones.Count(); ++i)
    found.insert(t.CandidateClones.GetClone(i)->Sequence);
  EXPECT_EQ(found, expected);
  // The sets would hide repeats; equal counts show that each genotype occurs once.
  EXPECT_EQ(t.CandidateClones.Count(), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(t.CandidateClones.GetClone(0)->Name, "hg19");
  EXPECT_EQ(t.CandidateClones.GetClone(1)->Name, "Clone2");
  // The distinct candidates are now the active data, prepared for the next analysis.
  ASSERT_NE(D_InputSeqData(), nullptr);
  EXPECT_EQ(ActiveData().DataFileName().find("candidate_clones.kst") != std::string::npos, true)
      << ActiveData().DataFileName();
  // Info now describes the candidates and no longer the samples it was prepared with.
  EXPECT_EQ(Info->NoOfSeqs, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(Info->NoOfSites, snvs);
}

TEST_F(OstrivaneThreadTest, TaxaBecomeClonesAndInternalNodesAreNumbered) {
  TTumorSampleProfileList profiles;
  // All four samples carry the first mutation, so TAAAAA is their common ancestor, a pattern none
  // of them shows itself.
  const char* patterns[] = {"TTAAAA", "TATTAA", "TAAATT", "TTAATA"};
  for (int s = 0; s < 4; ++s) {
    auto p = std::make_unique<TTumorSampleProfile>();
    p->Name = "S" + std::to_string(s + 1);
    for (char c : std::string(patterns[s])) {
      auto rc = std::make_unique<TReadCount>();
      // A site with alternative reads becomes T and one without becomes A, so the read counts
      // reproduce the patterns.
      rc->AltCount = c == 'T' ? 5 : 0;
      rc->RefCount = 10;
      p->Add(std::move(rc));
    }
    profiles.Add(std::move(p));
  }
  Prepare(profiles);
  TOstrivaneThread& t = Run(profiles);
  ASSERT_EQ(t.Log.Text(), "need to replace this with TCloneFrequecyComputer version\r\n") << Trace;
  const TTreeList& trees = *Info->MyOriTreeList;
  // The normal is taxon 0 and becomes hg19. The samples follow as taxa 1 to 4 and are numbered
  // from 2, so there is no Clone1.
  const std::vector<std::string> names = {"hg19", "Clone2", "Clone3", "Clone4", "Clone5"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(trees.GetOTUName(i), names[i]);
  // Nine nodes; after duplicates go, the founder's pattern stays as the one internal candidate, named by
  // its node index (the internal nodes follow the five taxa).
  EXPECT_EQ(t.NoOfNodes, 9);
  ASSERT_EQ(t.CandidateClones.Count(), 6) << Trace;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.CandidateClones.GetClone(i)->Name, names[i]);
  EXPECT_EQ(t.CandidateClones.GetClone(0)->Sequence, "AAAAAA");
  EXPECT_EQ(t.CandidateClones.GetClone(1)->Sequence, "TTAAAA");
  const TClone& founder = *t.CandidateClones.GetClone(5);
  EXPECT_EQ(founder.Sequence, "TAAAAA");
  ASSERT_EQ(founder.Name.rfind("Node-", 0), 0u) << founder.Name;
  // Five taxa give 2 * 5 - 1 = 9 nodes; taxa are 0 to 4 and internal nodes 5 to 8.
  const int node = std::stoi(founder.Name.substr(5));
  EXPECT_GE(node, 5);
  EXPECT_LE(node, 8);
}

TEST_F(OstrivaneThreadTest, WrongSettingsFailBeforeAnySearch) {
  auto profiles = ReadProfiles("tumour/pure-reads.txt");
  Prepare(*profiles, false);
  TOstrivaneThread& t = Run(*profiles);
  EXPECT_FALSE(t.IsSuccess);
  EXPECT_EQ(t.Log.Text(), "APPLICATION ERROR: heuristic search method not set correctly\r\n");
  EXPECT_EQ(Info->MyOriTreeList->Count(), 0);

  // A fresh preparation with the search method in place, so that only the data type can fail. The
  // amino flag has to follow it, because Prepare creates a new Info.
  Prepare(*profiles);
  Info->MySubsetOpt |= dsoUseAmino;
  TOstrivaneThread& amino = Run(*profiles);
  EXPECT_FALSE(amino.IsSuccess);
  EXPECT_EQ(amino.Log.Text(), "APPLICATION ERROR: data type not inferred correctly\r\n");
}

}  // namespace
}  // namespace kest
