/*
 * Builds analysis objects for tests by running the real engines to their end on fixture data. Each
 * of the builders reads its fixture, takes a base object from NewResultInfo, runs its engine and
 * hands the result over through SetMyOriTreeList. The search threads work through raw pointers
 * into objects that the builder or the info owns, so a builder waits for its thread before it
 * reads a result or moves a tree or list. An engine that fails is reported with EXPECT_TRUE, which
 * marks the test as failed but still lets the builder return its info.
 */
#pragma once
// Analysis infos filled the way the finished tree analyses leave them, from the landed engines run headless:
// K80 distances of the distance fixture with NJ or UPGMA (and their bootstrap), a parsimony search of the
// parsimony fixtures, and a likelihood fit of the 12-taxon fixture on its own tree.
#include <memory>
#include <string>
#include <vector>

#include <fstream>
#include <sstream>
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/RuntimeProgress.h"
#include "distance/DistTestSupport.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/DistBootstrapThreads.h"
#include "treebuild/MPTreeSearchThread.h"
#include "treebuild/ParsimonyTestUtil.h"
#include "treebuild/TreeSearchThread.h"

namespace kest::test {

// Fills the parts common to the builders: operation, tree codes, names and an empty summary.
// NoOfSeqs is taken from names, so the two agree; NoOfSites is left to the caller, which knows the
// alignment.
inline std::unique_ptr<TAnalysisInfo> NewResultInfo(TDistTreeDlgOption op,
                                                    std::initializer_list<TTreeType> tree,
                                                    const TStringList& names) {
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = op;
  info->MyTreePack = std::make_unique<TTreePack>();
  for (TTreeType t : tree) info->MyTreePack->AddType(t);
  info->MyOtuNames = names;
  info->NoOfSeqs = names.Count();
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  info->DataFilename = "fixture.fasta";
  return info;
}

// NJ or UPGMA on the K80 distances of the distance fixture; with reps > 0 a seeded bootstrap on top.
inline std::unique_ptr<TAnalysisInfo> DistTreeInfo(bool upgma, int reps = 0) {
  std::vector<std::string> texts;
  TStringList names;
  for (const auto& r : ReadFasta(DataPath("distance/fixture_alignment.fasta").string())) {
    texts.push_back(r.Text);
    names.Add(r.Name);
  }
  const int n = names.Count();
  // The code lists are named variables because the array behind a braced list lives only as long
  // as the list it initialises, and because braces cannot stand inside a conditional expression.
  std::initializer_list<TTreeType> nj = {ttNJ}, nb = {ttNJ, ttBootstrap}, up = {ttUPGMA},
                                   ub = {ttUPGMA, ttBootstrap};
  auto info =
      NewResultInfo(upgma ? dtdoUPGMATree : dtdoNJTree, upgma ? (reps ? ub : up) : (reps ? nb : nj), names);
  info->MyDistPack = std::make_unique<TDistPack>(MakePack({gdKimura2para, gdPairwise}));
  info->NoOfSites = static_cast<int32_t>(texts[0].size());
  TNucRun run({gdKimura2para, gdPairwise}, texts);
  EXPECT_TRUE(run.Run());
  info->MyDistMat.Reset(n);
  // Only the cells below the diagonal of the run's matrix are read, and each is written to both
  // halves. For n = 3 the pairs are (1,0), (2,0) and (2,1).
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) info->MyDistMat[i][j] = info->MyDistMat[j][i] = (*run.D)[i][j];
  auto tree = std::make_unique<TTreeData>(n, true, false, reps > 0);
  if (reps > 0) {
    // The info owns the partition list and the thread only borrows it, so the supports outlive the
    // thread.
    info->MyBootPartitions = std::make_unique<TPartitionList>(n, 0, upgma);
    std::unique_ptr<TBootstrapCustomTreeThread> thread;
    if (upgma)
      thread = std::make_unique<TBootstrapUPGMAThread>(tree.get(), info->MyDistMat.Get());
    else
      thread = std::make_unique<TBootstrapNJThread>(tree.get(), info->MyDistMat.Get());
    thread->SetDistEstimator(run.Dist, false);
    thread->NoOfReplicates = reps;
    thread->PartitionList = info->MyBootPartitions.get();
    // A fixed seed, so that repeated runs start from the same random numbers.
    thread->MasterSeed = 20261216;
    thread->Start();
    thread->WaitFor();
    EXPECT_TRUE(thread->Success()) << thread->GetMessagesText();
    info->NoOfReps = reps;
    // Taken from the thread after WaitFor, so it is the number of replicates finished and not the
    // number asked for.
    info->ValidReps = thread->ReplicatesDone;
  } else {
    std::unique_ptr<TCustomTreeSearchThread> thread;
    if (upgma)
      thread = std::make_unique<TUPGMATreeSearchThread>(tree.get(), info->MyDistMat.Get());
    else
      thread = std::make_unique<TNJTreeSearchThread>(tree.get(), info->MyDistMat.Get());
    thread->Start();
    thread->WaitFor();
    EXPECT_TRUE(thread->Success()) << thread->GetMessagesText();
  }
  auto list = std::make_unique<TTreeList>();
  list->Add(std::move(tree));
  list->OTUNames = names;
  info->SetMyOriTreeList(std::move(list));
  return info;
}

// A parsimony search of one of the parsimony fixtures ("s20"), every equally short tree kept.
inline std::unique_ptr<TAnalysisInfo> ParsimonyInfo(const std::string& name, int maxTrees = 10) {
  const TAlignment a = ReadPhylip(name + ".phy");
  auto info = NewResultInfo(dtdoMPTree, {ttMP}, a.NameList());
  info->MyMappedData = NucRows(a.Seqs);
  info->NoOfSites = static_cast<int32_t>(a.Seqs[0].size());
  auto list = std::make_unique<TTreeList>();
  // The thread gets the bare list pointer and fills that list, so the list may move into the info
  // only after WaitFor.
  TMPTreeSearchThread thread(list.get(), info->MyMappedData, info->NoOfSites, 8);
  thread.SetNoOfInitialTrees(5);
  thread.SetMaxNoOfTrees(maxTrees);
  thread.SetSearchLevel(3);
  thread.SetUseTBR(true);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
  list->OTUNames = a.NameList();
  info->SetMyOriTreeList(std::move(list));
  return info;
}

// A likelihood fit of the 12-taxon fixture's first sites under HKY (+G with categories) on its own tree (a
// user-tree analysis).
inline std::unique_ptr<TAnalysisInfo> MLUserTreeInfo(int sites = 120, int rateCategories = 1,
                                                     bool invariant = false) {
  struct {
    TStringList Names, Seqs;
  } data;
  {
    std::ifstream in(DataPath("ml/sim12.phy"));
    int n = 0, m = 0;
    in >> n >> m;
    // The count is tested before the stream is read, so a header of 12 gives at most 12 name and
    // sequence pairs; a short file ends the loop early.
    for (std::string name, seq; n-- > 0 && in >> name >> seq;) {
      data.Names.Add(name);
      // Keeps the first sites characters; substr returns a shorter sequence whole.
      data.Seqs.Add(seq.substr(0, static_cast<size_t>(sites)));
    }
  }
  auto info = NewResultInfo(dtdoMLComputeUserTreeBLens, {ttML, ttUserTree, ttBLens}, data.Names);
  info->NoOfSites = sites;
  info->MyTreePack->SearchLevel = 3;
  std::ifstream nwk(DataPath("ml/sim12.nwk"));
  std::stringstream text;
  text << nwk.rdbuf();
  TTreeList user;
  EXPECT_TRUE(user.ImportFromNewick(text.str(), &data.Names));
  // The analyzer takes ownership of its tree, so it gets a clone and the imported list keeps its
  // own.
  auto tree = user[0].Clone();
  auto analyzer =
      std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(data.Seqs), std::move(tree),
                                        std::make_unique<THKYModel>(invariant, 0, rateCategories));
  analyzer->SetNoOfThreads(1);
  analyzer->Optimize();
  // The fitted tree and its likelihood are read only after Optimize, and the analyzer moves into
  // the info last because both reads still need it.
  auto fitted = std::make_unique<TTreeData>(data.Names.Count(), true, false, false);
  analyzer->GetTreeData(*fitted);
  fitted->SetValue(static_cast<double>(analyzer->GetLogLikelihood()));
  auto list = std::make_unique<TTreeList>();
  list->Add(std::move(fitted));
  list->OTUNames = data.Names;
  info->SetMyOriTreeList(std::move(list));
  info->MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
  return info;
}

}  // namespace kest::test
