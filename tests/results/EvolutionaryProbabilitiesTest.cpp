// Evolutionary probabilities on a four-taxon rooted time tree with given state probabilities of the
// focal position (a double of the likelihood step), against a hand computation kept here.
#include "results/EvolutionaryProbabilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>

#include "WorkbookReadback.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/ExcelWrite.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// (((F:1,A:1):1,B:2):1,C:3) pruned towards F gives itself (length 9) and ((F:2,B:2):1,C:3) (length 8).
// Sites: 0 no gap; 1 A gapped; 2 all but F gapped; 3 and 4 A gapped (4 repeats 3's gap set).
constexpr const char* kTree = "(((F:1,A:1):1,B:2):1,C:3);";

struct TCase {
  bool Amino = false;
  bool Rooted = true;
};

std::unique_ptr<TEpThread> MakeThread(const TCase& c, TStringList& seqs) {
  auto info = std::make_unique<TAnalysisInfo>();
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->AddType(c.Amino ? gdAmino : gdOneNuc);
  info->MyTreePack = std::make_unique<TTreePack>();
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  // The focal taxon is second: the thread moves it first.
  for (const char* n : {"A", "F", "B", "C"}) info->MyOtuNames.Add(n);
  const std::string f = c.Amino ? "WKLMW" : "ACGTA";
  seqs.Clear();
  seqs.Add(f.substr(0, 1) + "----");
  seqs.Add(f);
  seqs.Add(f.substr(0, 2) + "-" + f.substr(3));
  seqs.Add(f.substr(0, 2) + "-" + f.substr(3));
  info->MySeqStrings = &seqs;
  info->NoOfSeqs = 4;
  info->NoOfSites = 5;
  info->FocalSequenceName = "F";
  info->KeepUserTreeTimes = true;
  // The unrooted tree has three branches at its base.
  info->MyUserNewickTree = c.Rooted ? kTree : "((F:1,A:1):1,B:2,C:2);";
  auto list = std::make_unique<TTreeList>();
  EXPECT_TRUE(list->ImportFromNewick(info->MyUserNewickTree, &info->MyOtuNames));
  EXPECT_EQ(list->isRooted, c.Rooted);
  info->SetMyOriTreeList(std::move(list));
  return std::make_unique<TEpThread>(std::move(info));
}

// Tree 0 gives the first state 0.7 and 0.1 to the others, tree 1 gives 0.1, 0.2, 0.3, 0.4 (then 0).
TAncStateRecArrayArrayArray GivenProbabilities(TEpThread& t, std::vector<std::string>& firsts) {
  TAncStateRecArrayArrayArray p(t.NewickStrings.Count());
  for (size_t i = 0; i < p.size(); ++i) {
    firsts.push_back((*t.NameLists[i])[0]);
    p[i].resize(5);
    for (auto& site : p[i]) {
      site.resize(static_cast<size_t>(t.NumStates));
      for (int j = 0; j < t.NumStates; ++j)
        site[static_cast<size_t>(j)].Prob = i == 0 ? (j == 0 ? 0.7 : 0.1) : (j < 4 ? 0.1 * (j + 1) : 0.0);
    }
  }
  return p;
}

std::unique_ptr<TEpThread> RunEp(const TCase& c, TStringList& seqs, std::vector<std::string>& firsts) {
  auto t = MakeThread(c, seqs);
  t->PosteriorStep = [&firsts](TEpThread& th) { return GivenProbabilities(th, firsts); };
  t->Start();
  t->WaitFor();
  return t;
}

TEST(EvolutionaryProbabilities, WeightsAndValuesAreTheHandComputation) {
  TStringList seqs;
  std::vector<std::string> firsts;
  const auto t = RunEp({}, seqs, firsts);
  ASSERT_TRUE(t->Success()) << t->GetMessagesText();
  // The focal taxon was moved, with its message, in the names, the sequences and the tree.
  EXPECT_EQ(t->GetMessagesText().find("Focal sequence has been moved to the first position"), 0u);
  EXPECT_EQ(t->TaxaNames[0], "F");
  EXPECT_EQ(t->Info->MyOtuNames[0], "F");
  EXPECT_EQ(t->Seqs[0], "ACGTA");
  EXPECT_EQ((*t->Info->MySeqStrings)[0], "ACGTA");
  EXPECT_EQ(t->Info->MyOriTreeList->GetOTUName(0), "F");
  EXPECT_EQ(firsts, (std::vector<std::string>{"F", "F"}));

  EXPECT_DOUBLE_EQ(t->TotalTimeSpan, 9);
  EXPECT_EQ(t->TimeSpans, (std::vector<double>{9, 8}));
  const std::vector<std::vector<double>> ungapped = {{9, 8, 0, 8, 8}, {8, 8, 0, 8, 8}};
  ASSERT_EQ(t->UngappedTimes.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    for (size_t s = 0; s < 5; ++s)
      EXPECT_NEAR(t->UngappedTimes[i][s], ungapped[i][s], 1e-12) << i << " " << s;
  // Site 4 repeats site 3's gap set in the big tree; sites without gaps need no pruning.
  EXPECT_EQ(t->UngappedTimeComputations, 4);
  const std::vector<std::vector<double>> weights = {
      {9.0 / 17, 8.0 / 17}, {0.5, 0.5}, {0, 0}, {0.5, 0.5}, {0.5, 0.5}};
  ASSERT_EQ(t->Weights.size(), 5u);
  for (size_t s = 0; s < 5; ++s)
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(t->Weights[s][i], weights[s][i], 1e-12) << s << " " << i;
  // EP(j, s) = sum w_i P_i(j) / sum w_i; the site whose weights sum to 0 keeps the plain sums, 0.
  const double p0[] = {0.7, 0.1, 0.1, 0.1}, p1[] = {0.1, 0.2, 0.3, 0.4};
  ASSERT_EQ(t->EPValues.size(), 4u);
  for (size_t j = 0; j < 4; ++j) {
    EXPECT_NEAR(t->EPValues[j][0], (9 * p0[j] + 8 * p1[j]) / 17, 1e-12) << j;
    for (size_t s : {1, 3, 4}) EXPECT_NEAR(t->EPValues[j][s], (p0[j] + p1[j]) / 2, 1e-12) << j << " " << s;
    EXPECT_EQ(t->EPValues[j][2], 0.0);
  }

  // The text table: its header and the first row as laid out.
  const TStringList table = EpTextTable(*t, TStringList());
  ASSERT_GE(table.Count(), 7);
  EXPECT_EQ(table[0],
            "Site\tBase\tA         \tC         \tG         \tT         "
            "\tAbsolute-Timespan\tTimespan-Normalized-to-1");
  EXPECT_EQ(table[1], "1\tA\t0.41764706\t0.14705882\t0.19411765\t0.24117647\t9.00000000\t1.00000000");
  EXPECT_EQ(table[2], "2\tC\t0.40000000\t0.15000000\t0.20000000\t0.25000000\t8.00000000\t0.88888889");
  EXPECT_EQ(table[6], "");

  // The workbook read back by openpyxl holds the same numbers.
  TStringList caption;
  caption.Add("a caption line");
  auto workbook = EpWorkbook(*t, caption);
  const auto file = test::MakeTempDir("ep") / "Evolutionary_Probabilities.xlsx";
  ASSERT_TRUE(workbook->SaveFile(file.string(), oftXlsx)) << workbook->LastError();
  const auto sheets = test::ReadBack("xlsx", file);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0]["name"], "Evolutionary Probabilities");
  EXPECT_EQ(sheets[1]["name"], "Caption");
  std::map<std::pair<int, int>, nlohmann::json> cells;
  for (const auto& c : sheets[0]["cells"]) cells[{c["r"].get<int>(), c["c"].get<int>()}] = c["v"];
  EXPECT_EQ(cells[std::make_pair(0, 0)], "Site");
  EXPECT_EQ(cells[std::make_pair(0, 2)], "A");
  EXPECT_EQ(cells[std::make_pair(0, 7)], "Timespan-Normalized-to-1");
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(cells[std::make_pair(s + 1, 0)].get<int>(), s + 1);
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(cells[std::make_pair(s + 1, 2 + j)].get<double>(),
                  t->EPValues[static_cast<size_t>(j)][static_cast<size_t>(s)], 1e-12);
    EXPECT_NEAR(cells[std::make_pair(s + 1, 6)].get<double>(), ungapped[0][static_cast<size_t>(s)], 1e-12);
  }
  bool captionFound = false;
  for (const auto& c : sheets[1]["cells"]) captionFound = captionFound || c["v"] == "a caption line";
  EXPECT_TRUE(captionFound);
}

TEST(EvolutionaryProbabilities, AminoAcidsGiveTwentyColumnsAndAnUnrootedTreeStops) {
  TStringList seqs;
  std::vector<std::string> firsts;
  const auto amino = RunEp({true, true}, seqs, firsts);
  ASSERT_TRUE(amino->Success()) << amino->GetMessagesText();
  EXPECT_EQ(amino->NumStates, 20);
  EXPECT_EQ(amino->EPValues.size(), 20u);
  const TStringList table = EpTextTable(*amino, TStringList());
  EXPECT_EQ(table[0].substr(0, 22), "Site\tBase\tA         \tC");
  EXPECT_EQ(std::count(table[1].begin(), table[1].end(), '\t'), 23);
  EXPECT_EQ(table[1].substr(0, 4), "1\tW\t");

  firsts.clear();
  const auto unrooted = RunEp({false, false}, seqs, firsts);
  EXPECT_FALSE(unrooted->Success());
  EXPECT_NE(unrooted->GetMessagesText().find(
                "EP calculation requires a rooted tree but the input tree is not rooted"),
            std::string::npos)
      << unrooted->GetMessagesText();
  EXPECT_TRUE(firsts.empty());
}

// The likelihood step on the clock-like simulation of tests/data/mlclock (its first 300 sites): at every
// site the probabilities of the four bases add up to 1, and where every other taxon shows one base, that
// base is the most probable.
TEST(EvolutionaryProbabilities, TheLikelihoodStepGivesProbabilitiesOfTheOtherTaxa) {
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  TStringList names, seqs;
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    names.Add(name);
    seqs.Add(seq.substr(0, 300));
  }
  std::ifstream treeFile(test::DataPath("mlclock/clock8.nwk"));
  std::string newick;
  std::getline(treeFile, newick);
  auto info = std::make_unique<TAnalysisInfo>();
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->AddType(gdOneNuc);
  info->MyDistPack->AddType(gdHKY);
  info->MyTreePack = std::make_unique<TTreePack>();
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  info->MyOtuNames.Assign(names);
  info->MySeqStrings = &seqs;
  info->NoOfSeqs = n;
  info->NoOfSites = 300;
  info->NumberOfThreads = 1;
  info->FocalSequenceName = "t01";
  info->KeepUserTreeTimes = true;
  info->MyUserNewickTree = newick;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick(newick, &names));
  info->SetMyOriTreeList(std::move(list));
  TEpThread t(std::move(info));
  t.Start();
  t.WaitFor();
  ASSERT_TRUE(t.Success()) << t.GetMessagesText();
  ASSERT_EQ(t.EPValues.size(), 4u);
  EXPECT_GE(t.PrunedTrees.size(), 3u);
  int conserved = 0;
  for (size_t s = 0; s < 300; ++s) {
    double sum = 0;
    for (size_t j = 0; j < 4; ++j) sum += t.EPValues[j][s];
    EXPECT_NEAR(sum, 1.0, 1e-9) << s;
    const char base = t.Seqs[1][s];
    bool same = true;
    for (int k = 1; k < t.Seqs.Count(); ++k) same = same && t.Seqs[k][s] == base;
    if (!same) continue;
    ++conserved;
    const size_t b = std::string("ACGT").find(base);
    ASSERT_NE(b, std::string::npos);
    for (size_t j = 0; j < 4; ++j)
      if (j != b) EXPECT_GT(t.EPValues[b][s], t.EPValues[j][s]) << s;
  }
  EXPECT_GT(conserved, 50);
}

}  // namespace
}  // namespace kest
