// The likelihood model test and bootstrap on a PHYLIP alignment, for bench/ml_modeltest_vs_iqtree.sh and
// bench/ml_boot_vs_iqtree.sh:
//   --modeltest=ALN.phy:TREE.nwk:THREADS  fits the 24 nucleotide candidates (4 gamma categories) on the tree;
//       prints its wall time and the best model by BIC;
//   --boot=ALN.phy:REPS:THREADS[:ATONCE[:LEVEL[:MODEL]]]  the tree search and REPS bootstrap replicates with
//       the dialog's defaults (start tree "Default - NJ/MP", NNI; LEVEL 3 or 5 for SPR), seed 1, ATONCE
//       replicates searched at a time (0 or absent: as the thread decides; 1: one after another), MODEL
//       GTR+G4 (absent) or TN93 (the dialog's default model: Tamura-Nei, uniform rates); prints its wall
//       time, the original data's search's share of it and the supports of the result tree. BOOT_DUMP=DIR
//       writes each replicate's alignment (every site as often as it was drawn) and tree there as repK.phy
//       and repK.nwk, K from 0.
//   --filtered=ALN.phy:TREE.nwk:THREADS  the filtered model test over the same candidates (4 gamma
//       categories; the 64 protein candidates for amino-acid data, as --dorir);
//       prints its wall time, its fits and the best model by BIC;
//   --dorir=ALN.phy:TREE.nwk:THREADS[:adaptive]  DorirOzodu (subsample 10 % or the adaptive share, seed 1,
//       4 gamma categories); prints its wall time, fits, final sample size and the best model;
//   --lbs=ALN.phy:THREADS[:LEVEL]  the little-bootstrap tree with adaptive counts and subsample size (GTR+G4,
//       seed 1, otherwise the dialog's defaults: start tree "Default - NJ/MP", NNI; LEVEL 3 or 5 for SPR);
//       prints its wall time, its counts and the supports in percent.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "MLBenchIO.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/AnalysisSummary.h"
#include "core/StringList.h"
#include "methods/AdaptiveModelTest.h"
#include "methods/LittleBootstrapMLThread.h"
#include "methods/ModelSelectionThreads.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "ml/threads/BootstrapMLThread.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace {

using namespace kest;
using Clock = std::chrono::steady_clock;

using bench::ReadPhylip;

double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

int ModelTest(const std::vector<std::string>& a) {
  TStringList names, seqs;
  ReadPhylip(a[0], names, seqs);
  std::ifstream in(a[1]);
  std::string newick((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TTreeList list;
  if (!list.ImportFromNewick(newick, &names) || list.Count() != 1) return 1;
  TMLTreeAnalyzer analyzer(std::make_unique<TStringList>(seqs), list[0].Clone(),
                           std::make_unique<THKYModel>(false, 0, 1));
  analyzer.NoOfGammaCats = 4;
  const auto t0 = Clock::now();
  analyzer.TestDNAModels(std::stoi(a[2]));
  const double s = Seconds(t0);
  int best = 0;
  for (int i = 1; i < analyzer.ModelInfoList.Count(); ++i)
    if (analyzer.ModelInfoList[i].BIC < analyzer.ModelInfoList[best].BIC) best = i;
  std::printf("%.3f s, %d models on %d threads, best by BIC %s\n", s, analyzer.NoOfTestedModels(),
              analyzer.ModelTestThreads, analyzer.ModelInfoList[best].ModelName.c_str());
  return 0;
}

// The analysis of a model selection on the alignment and its tree, as the launcher leaves it.
struct TModelSelectionRun {
  TStringList Names, Seqs;
  TAnalysisInfo Info;
  bool Load(const std::vector<std::string>& a) {
    ReadPhylip(a[0], Names, Seqs);
    std::ifstream in(a[1]);
    Info.MyUserNewickTree.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Info.MyDistPack = std::make_unique<TDistPack>();
    // Amino acids when a residue is no nucleotide code.
    const bool amino = Seqs.Count() > 0 && Seqs[0].find_first_not_of("ACGTUNacgtun-?") != std::string::npos;
    if (amino) {
      Info.MyDistPack->AddType(gdAmino);
    } else {
      Info.MyDistPack->AddType(gdOneNuc);
      Info.MyDistPack->AddType(gdHKY);
    }
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttModelTest);
    Info.MyTreePack->AddType(ttUserTree);
    Info.MySeqStrings = &Seqs;
    Info.MyOtuNames.Assign(Names);
    Info.NoOfSeqs = Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
    Info.NumberOfThreads = std::stoi(a[2]);
    Info.MLSearchFilter = -1;
    Info.UseSmartFiltersForModelTest = true;
    Info.PercentSitesPerSubSample = 10;
    for (const char* name : {"BIC Threshold", "AICc Threshold"}) {
      auto setting = std::make_unique<TIntegerAnalysisSetting>(0);
      setting->SetName(name);
      setting->SetStringValue("5");
      Info.MySettings.emplace_back(name, std::move(setting));
    }
    return Seqs.Count() > 0;
  }
};

int Filtered(const std::vector<std::string>& a) {
  TModelSelectionRun run;
  if (!run.Load(a)) return 1;
  TAdaptiveModelTest test(!run.Info.isAminoAcid(), EngineBatchFitter(run.Info, run.Info.NumberOfThreads));
  test.NumGammaCats = 4;
  TModelInfoList results;
  const auto t0 = Clock::now();
  if (!test.Execute(results)) return 1;
  const double s = Seconds(t0);
  std::printf("%.3f s, %d fits on %d threads, best by BIC %s\n", s, test.NumModelsEvaluated,
              run.Info.NumberOfThreads, results[0].ModelName.c_str());
  return 0;
}

int Dorir(const std::vector<std::string>& a) {
  TModelSelectionRun run;
  if (!run.Load(a)) return 1;
  run.Info.UseAdaptivePercentageOfSites = a.size() > 3 && a[3] == "adaptive";
  TDorirOzoduThread thread(run.Info.NumberOfThreads);
  thread.Seed = 1;
  thread.NumGammaCats = 4;
  thread.MLAnalysisInfo = &run.Info;
  const auto t0 = Clock::now();
  if (!thread.Start()) return 1;
  thread.WaitFor();
  const double s = Seconds(t0);
  if (!thread.Success()) {
    std::fprintf(stderr, "%s\n", thread.GetMessagesText().c_str());
    return 1;
  }
  std::printf("%.3f s, %d fits on %d threads, final sample %d sites, best by BIC %s\n", s,
              thread.NumModelsEvaluated, run.Info.NumberOfThreads, run.Info.NumSitesPerSubSample,
              run.Info.MyMLAnalyzer->ModelInfoList[0].ModelName.c_str());
  return 0;
}

// Each replicate's sites as drawn, and its tree, to search or score elsewhere.
void DumpReplicates(const std::string& dir, const TBootstrapMLThread& thread, const TStringList& names,
                    const TStringList& seqs) {
  const auto sites = static_cast<int32_t>(seqs[0].size());
  std::vector<int32_t> table;
  for (size_t k = 0; k < thread.ReplicateTrees.size(); ++k) {
    TBootstrapMLThread::DrawWeights(thread.Seed, static_cast<int32_t>(k), sites, table);
    std::ofstream aln(dir + "/rep" + std::to_string(k) + ".phy");
    aln << names.Count() << " " << sites << "\n";
    for (int i = 0; i < names.Count(); ++i) {
      std::string row;
      for (int32_t j = 0; j < sites; ++j)
        row.append(static_cast<size_t>(table[static_cast<size_t>(j) + 1]), seqs[i][j]);
      aln << names[i] << " " << row << "\n";
    }
    TTreeList out;
    out.Add(thread.ReplicateTrees[k]->Clone());
    out.OTUNames.Assign(names);
    std::string text;
    out.OutputNewickTree(0, true, false, 0.0, text);
    std::ofstream(dir + "/rep" + std::to_string(k) + ".nwk") << text << "\n";
  }
}

int Boot(const std::vector<std::string>& a) {
  TStringList names, seqs;
  ReadPhylip(a[0], names, seqs);
  TAnalysisInfo info;
  info.MyDistPack = std::make_unique<TDistPack>();
  if (a.size() > 5 && a[5] == "TN93") {
    for (TDistType c : {gdOneNuc, gdTamuraNei}) info.MyDistPack->AddType(c);
  } else {
    for (TDistType c : {gdOneNuc, gdREV, gdGamma}) info.MyDistPack->AddType(c);
    info.MyDistPack->NoOfGammaCats = 4;
  }
  info.MyTreePack = std::make_unique<TTreePack>();
  const int level = a.size() > 4 ? std::stoi(a[4]) : 1;
  info.MyTreePack->AddType(level == 5 ? ttSPRExtensive : level == 3 ? ttSPRFast : ttNNI);
  info.MySeqStrings = &seqs;
  info.MyOtuNames.Assign(names);
  info.NoOfSeqs = seqs.Count();
  info.NoOfSites = static_cast<int32_t>(seqs[0].size());
  info.NumberOfThreads = std::stoi(a[2]);
  info.MLSearchFilter = -1;
  info.MLInitialTreeOption = 4;
  info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  TPartitionList partitions(info.NoOfSeqs, 1000, false);
  TBootstrapMLThread thread(nullptr);
  thread.MLAnalysisInfo = &info;
  thread.ComputeDataCoverage = false;
  thread.Seed = 1;
  thread.NoOfBootReps = std::stoi(a[1]);
  if (a.size() > 3 && std::stoi(a[3]) > 0) thread.ReplicatesAtOnce = std::stoi(a[3]);
  thread.PartitionList = &partitions;
  const auto t0 = Clock::now();
  thread.Start();
  thread.WaitFor();
  const double s = Seconds(t0);
  if (!thread.Success()) {
    std::printf("failed: %s\n", thread.GetMessagesText().c_str());
    return 1;
  }
  const TTreeData& tree = (*info.MyOriTreeList)[0];
  std::string supports;
  for (int32_t i = tree.NoOfOTUs(); i <= 2 * tree.NoOfOTUs() - 3; ++i)
    supports += " " + std::to_string(static_cast<int>(tree.GetStats(i)));
  const TMLTreeAnalyzer& analyzer = *info.MyMLAnalyzer;
  std::printf("%.3f s (the data's search %.3f s), %d replicates, supports%s\n", s,
              (analyzer.LastUpdateTime - analyzer.StartTime) * 86400.0, thread.CompletedReplicates(),
              supports.c_str());
  if (const char* dir = std::getenv("BOOT_DUMP")) DumpReplicates(dir, thread, names, seqs);
  return 0;
}

int Lbs(const std::vector<std::string>& a) {
  TStringList names, seqs;
  ReadPhylip(a[0], names, seqs);
  TAnalysisInfo info;
  info.MyDistPack = std::make_unique<TDistPack>();
  for (TDistType c : {gdOneNuc, gdREV, gdGamma}) info.MyDistPack->AddType(c);
  info.MyDistPack->NoOfGammaCats = 4;
  info.MyTreePack = std::make_unique<TTreePack>();
  const int level = a.size() > 2 ? std::stoi(a[2]) : 1;
  for (TTreeType t : {level == 5 ? ttSPRExtensive : level == 3 ? ttSPRFast : ttNNI, ttInferTree, ttBootstrap})
    info.MyTreePack->AddType(t);
  info.InitialUsrOperation = dtdoLbsInference;
  info.UseAdaptiveNumSamples = info.UseAdaptiveRepsPerSample = info.UseAdaptivePercentageOfSites = true;
  info.MaxNumRepsPerSubSample = 500;
  info.MySeqStrings = &seqs;
  info.MyOtuNames.Assign(names);
  info.NoOfSeqs = seqs.Count();
  info.NoOfSites = static_cast<int32_t>(seqs[0].size());
  info.NumberOfThreads = std::stoi(a[1]);
  info.MLSearchFilter = -1;
  info.MLInitialTreeOption = 4;
  info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  info.MyBootPartitions = std::make_unique<TPartitionList>(info.NoOfSeqs, 0, false);
  TLittleBootstrapMLThread thread(info);
  thread.Seed = 1;
  const auto t0 = Clock::now();
  thread.Start();
  thread.WaitFor();
  const double s = Seconds(t0);
  if (!thread.Success()) {
    std::printf("failed: %s\n", thread.GetMessagesText().c_str());
    return 1;
  }
  const TTreeData& tree = (*info.MyOriTreeList)[0];
  std::string supports;
  for (int32_t i = tree.NoOfOTUs(); i <= 2 * tree.NoOfOTUs() - 3; ++i)
    supports +=
        " " + std::to_string(static_cast<int>(std::lround(tree.GetStats(i) * 100 / thread.S.RepsPerSample)));
  std::printf("%.3f s, %d subsamples x %d replicates at %.2f%% of %lld patterns, supports%s\n", s,
              thread.S.NumSamples, thread.S.RepsPerSample, thread.S.SubsamplePercent,
              static_cast<long long>(thread.NumSitePatterns), supports.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kest::bench::StartWithProgramHeap(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--modeltest=", 12) == 0) return ModelTest(bench::SplitArgs(argv[i] + 12));
    if (std::strncmp(argv[i], "--boot=", 7) == 0) return Boot(bench::SplitArgs(argv[i] + 7));
    if (std::strncmp(argv[i], "--lbs=", 6) == 0) return Lbs(bench::SplitArgs(argv[i] + 6));
    if (std::strncmp(argv[i], "--filtered=", 11) == 0) return Filtered(bench::SplitArgs(argv[i] + 11));
    if (std::strncmp(argv[i], "--dorir=", 8) == 0) return Dorir(bench::SplitArgs(argv[i] + 8));
  }
  std::fprintf(
      stderr,
      "usage: %s --modeltest=ALN:TREE:THREADS | --filtered=ALN:TREE:THREADS | --dorir=ALN:TREE:THREADS | "
      "--boot=ALN:REPS:THREADS[:ATONCE[:LEVEL[:MODEL]]] | --lbs=ALN:THREADS[:LEVEL]\n",
      argv[0]);
  return 2;
}
