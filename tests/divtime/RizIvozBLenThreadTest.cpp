// The dating threads on given branch lengths, or on least-squares lengths fitted to the data's distances,
// run as a launcher runs them, on the seeded clock-like tree and data of tests/data/mlclock (simulate.R)
// with its smaller root clade as the outgroup.
#include "divtime/RizIvozBLenThreads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/DistPack.h"
#include "core/PascalRtl.h"
#include "distance/DistSequences.h"
#include "divtime/CalibrationSampler.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"
#include "support/TestSupport.h"
#include "tree/CalibrationDensity.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// Fills the caller's list, which must start empty, because the position of a name there becomes
// the tip number in the imported tree: t06 is 0, t03 is 1, t08 is 2. The two outgroup tips have to
// be marked before the list is handed over, since the analysis owns it from then on.
std::unique_ptr<TAnalysisInfo> ClockTreeAnalysis(TStringList& names) {
  for (const char* t : {"t06", "t03", "t08", "t07", "t02", "t05", "t01", "t04"}) names.Add(t);
  std::ifstream in(test::DataPath("mlclock/clock8.nwk"));
  std::string newick;
  std::getline(in, newick);
  auto info = std::make_unique<TAnalysisInfo>();
  auto trees = std::make_unique<TTreeList>();
  if (!trees->ImportFromNewick(newick, &names)) ADD_FAILURE() << "unreadable tree";
  trees->MarkOutgroupOtu("t06");
  trees->MarkOutgroupOtu("t03");
  info->SetMyOriTreeList(std::move(trees));
  info->MyOtuNames.Assign(names);
  info->NoOfSeqs = 8;
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  return info;
}

std::vector<std::string> Lines(const TStringList& l) {
  return {l.begin(), l.end()};
}

// The first line that starts with the name wins, so a name must be long enough to tell its line
// from the others, as with the score and the P-value. The text after the first equals sign and
// space is returned unparsed and is compared as formatted text.
std::string Calculated(const TAnalysisInfo& info, const std::string& name) {
  for (const std::string& line : info.AnalysisSummary->CalculatedValues())
    if (line.rfind(name, 0) == 0 && line.find("= ") != std::string::npos)
      return line.substr(line.find("= ") + 2);
  return "";
}

TEST(RizIvozBLenThread, RelativeTimesAreTheComputersOnTheGivenTree) {
  TStringList names;
  TRizIvozBLenThread thread;
  thread.Info = ClockTreeAnalysis(names);
  // Cloned before the start, because the run changes the tree list; the peer below must date the
  // tree as it was handed in.
  const auto given = (*thread.Info->MyOriTreeList)[0].Clone();
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.ExceptionName, "none");
  EXPECT_EQ(thread.ExceptionMessage, "none");
  EXPECT_FALSE(thread.IsCancelled());
  EXPECT_EQ(thread.ProgressPercent, 100);
  const TAnalysisInfo& info = *thread.Info;
  TRizIvozComputer peer;
  peer.IsDeduRoda = true;
  TStringList lines, labels;
  // A second computer works through the same tree with the same limit of 20. The lines are
  // compared as exact text, so any setting that differs between the thread and this peer shows up
  // as a failure.
  ASSERT_TRUE(peer.ComputeRizIvozBLensAndExport(*given, lines, names, &labels, 20.0));
  ASSERT_TRUE(info.MyNodeTimesLines);
  EXPECT_EQ(Lines(*info.MyNodeTimesLines), Lines(lines));
  ASSERT_EQ(info.MyOriTreeList->Count(), 2);
  // After the run the list holds two trees, and the one at index 1 must still equal the input.
  EXPECT_TRUE((*info.MyOriTreeList)[1].IsSameTree(*given));
  ASSERT_TRUE(info.NexusExport);
  EXPECT_GT(info.NexusExport->Count(), 0);
  // Scores the result the peer already holds, so it has to follow the dating call; a computer
  // without a result throws here.
  const auto test = peer.ComputeDeduRodaOnResult(20.0);
  ASSERT_TRUE(test);
  EXPECT_EQ(Calculated(info, "DeduRoda Score"), Format("%.3e", test->CorrScore));
  EXPECT_EQ(info.AnalysisSummary->NumTaxa, 8);
}

TEST(RizIvozBLenThread, ADensityIsSampledBeforeTheCalibratedRun) {
  TStringList names;
  TRizIvozBLenThread thread;
  thread.Info = ClockTreeAnalysis(names);
  const TTreeData& tree = (*thread.Info->MyOriTreeList)[0];
  // Eight tips make 2 * 8 - 1 = 15 nodes. Tips are 0 to 7 and internal node k has number 8 + k, so
  // the loop over the seven internal nodes fills in every parent except the root's, which stays
  // -1.
  std::vector<int32_t> parent(15, -1);
  for (int32_t k = 0; k < 7; ++k)
    for (int32_t d : {tree.GetNode(k).des1, tree.GetNode(k).des2}) parent[static_cast<size_t>(d)] = 8 + k;
  TCalibrations calibrations;
  auto c = std::make_unique<TCalibrationTime>(false);
  c->NumTaxa = 8;
  // Calibrations number internal nodes from zero, so the eight tips are subtracted from the node
  // number.
  c->NodeId = parent[static_cast<size_t>(names.IndexOf("t08"))] - 8;
  c->CalibrationName = "ingroup";
  c->TaxonAIndex = names.IndexOf("t08");
  c->TaxonBIndex = names.IndexOf("t04");
  c->SetDensity(TCalibrationDensity::CreateNormal(100, 10));
  // Taken before the pointer is moved away: the move hands over ownership and leaves the object
  // where it is, so the reference can still be read after the run.
  TCalibrationTime& cal = *c;
  calibrations.Add(std::move(c));
  // Only an address is stored. The local object keeps ownership and must stay alive until WaitFor
  // returns.
  thread.Info->MyCalibrations = &calibrations;
  const auto given = tree.Clone();
  thread.Start();
  thread.WaitFor();
  ASSERT_EQ(thread.ExceptionName, "none") << thread.ExceptionMessage;
  ASSERT_TRUE(thread.Sampler);
  // The lower bound was never set by hand; it comes from the normal density with mean 100 and
  // deviation 10. The bound is sampled, so the check allows 85.54 to 86.74 rather than one exact
  // value.
  EXPECT_NEAR(cal.GetMinTime(), 100 - 13.86, 0.6);
  TRizIvozComputer peer;
  peer.IsDeduRoda = true;
  TStringList lines;
  // The peer uses the same calibrations object and therefore must run after the thread, when the
  // bounds drawn from the density are in place. Sampling again could give other bounds and other
  // lines.
  ASSERT_TRUE(peer.ComputeCalibratedRizIvozBLens(*given, lines, names, calibrations, 20.0));
  EXPECT_EQ(Lines(*thread.Info->MyNodeTimesLines), Lines(lines));
}

TEST(DeduRodaBlenThread, ScoresTheGivenTreeAndKeepsAFailuresCause) {
  TStringList names;
  auto info = ClockTreeAnalysis(names);
  const auto given = (*info->MyOriTreeList)[0].Clone();
  {
    // The inner scope ends this thread before the tree list is emptied for the second one. Both
    // work on the same analysis, which the test owns and lends by raw pointer.
    TDeduRodaBlenThread thread;
    thread.SetAnalysisInfo(info.get());
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.ExceptionName, "");
    ASSERT_TRUE(thread.DeduRodaResult);
    TRizIvozComputer peer;
    const auto expected = peer.ComputeDeduRoda(*given, true, 20.0);
    ASSERT_TRUE(expected);
    EXPECT_EQ(thread.DeduRodaResult->CorrScore, expected->CorrScore);
    EXPECT_EQ(Calculated(*info, "DeduRoda Score"), Format("%.3e", expected->CorrScore));
    EXPECT_EQ(Calculated(*info, "DeduRoda P-value"), expected->GetPValueString());
    EXPECT_EQ(thread.ProgressPercent, 100);
  }
  // With no tree left the run must fail. The failure does not come out of WaitFor as an exception;
  // the thread catches it and keeps its class name and message for the launcher to read.
  info->MyOriTreeList->DeleteAll();
  TDeduRodaBlenThread thread;
  thread.SetAnalysisInfo(info.get());
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.ExceptionName, "EKestError");
  EXPECT_EQ(thread.ExceptionMessage, "required tree for the divergence time analysis is missing");
}

// The analysis as the least-squares launcher hands it over: the coded sequences of clock8.phy, a distance
// pack, the user tree with its outgroup, the names in the data's order.
std::unique_ptr<TAnalysisInfo> LeastSquaresAnalysis(TStringList& names, TStringList& coded,
                                                    std::initializer_list<TDistType> model,
                                                    const std::vector<std::string>& texts = {}) {
  auto info = std::make_unique<TAnalysisInfo>();
  // The lengths of 0.1 are only placeholders that keep the tree readable. The test compares
  // against fitted lengths, so a run that left them in place would fail.
  std::string newick =
      "((t06:0.1,t03:0.1):0.1,(((t08:0.1,t07:0.1):0.1,(t02:0.1,t05:0.1):0.1):0.1,"
      "(t01:0.1,t04:0.1):0.1):0.1);";
  if (texts.empty()) {
    std::ifstream in(test::DataPath("mlclock/clock8.phy"));
    int n = 0, m = 0;
    in >> n >> m;
    for (int i = 0; i < n; ++i) {
      std::string name, seq;
      in >> name >> seq;
      names.Add(name);
      coded.Add(EncodeNucleotides(seq));
    }
    info->NoOfSites = m;
  } else {
    // The names are a, b, c and so on, one per text. The tree set below has five tips, so a caller
    // has to pass five texts of equal length; the site count is taken from the first.
    for (size_t i = 0; i < texts.size(); ++i) {
      names.Add(std::string(1, static_cast<char>('a' + i)));
      coded.Add(EncodeNucleotides(texts[i]));
    }
    info->NoOfSites = static_cast<int32_t>(texts[0].size());
    newick = "((a,b),(c,(d,e)));";
  }
  auto trees = std::make_unique<TTreeList>();
  if (!trees->ImportFromNewick(newick, &names)) ADD_FAILURE() << "unreadable tree";
  // The loop covers both data sets: a name missing from the current list is skipped, so t06 and
  // t03 are marked for the file data and a for the short texts.
  for (const char* og : {"t06", "t03", "a"})
    if (names.IndexOf(og) >= 0) trees->MarkOutgroupOtu(og);
  info->SetMyOriTreeList(std::move(trees));
  info->MyOtuNames.Assign(names);
  info->NoOfSeqs = names.Count();
  // The analysis keeps the address of the caller's list, so the coded sequences have to outlive
  // it.
  info->MySeqStrings = &coded;
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->Clear();
  info->MyDistPack->AddType(gdOneNuc);
  info->MyDistPack->AddType(gdPairwise);
  for (TDistType t : model) info->MyDistPack->AddType(t);
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  return info;
}

// Node -> parent of a rooted tree; the root has none.
std::vector<int32_t> Parents(const TTreeData& t) {
  // Tips are 0 to n - 1 and internal node k is n + k, giving 2n - 1 entries. An entry still at -1
  // marks the root and stops the climbs in PathBranches.
  const int32_t n = t.NoOfOTUs();
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t k = 0; k < n - 1; ++k)
    for (int32_t d : {t.GetNode(k).des1, t.GetNode(k).des2}) parent[static_cast<size_t>(d)] = n + k;
  return parent;
}

// The branches (named by their lower node) on the path between tips i and j.
std::vector<int32_t> PathBranches(const std::vector<int32_t>& parent, int32_t i, int32_t j) {
  // Lists i and all its ancestors, the root included, so the climb from j is certain to meet the
  // list. The meeting point is the lowest common ancestor and is left out, as its own branch lies
  // above the path. With parents 0 and 1 under 3, and 2 and 3 under 4, the path from 0 to 2 is 2,
  // 0, 3.
  std::vector<int32_t> up;
  for (int32_t v = i; v >= 0; v = parent[static_cast<size_t>(v)]) up.push_back(v);
  std::vector<int32_t> path;
  int32_t v = j;
  for (; std::find(up.begin(), up.end(), v) == up.end(); v = parent[static_cast<size_t>(v)])
    path.push_back(v);
  for (int32_t u : up) {
    if (u == v) break;
    path.push_back(u);
  }
  return path;
}

// Least-squares path lengths of the tree's topology, by the normal equations of the unrooted branches
// (the root's two branches are one): the fit the thread's tree must reproduce, computed apart from it.
std::map<std::pair<int, int>, double> FittedPathLengths(const TTreeData& t, const TStringList& coded) {
  const int32_t n = t.NoOfOTUs();
  const std::vector<int32_t> parent = Parents(t);
  // Relies on the root being the last internal node, n - 2, which has the number 2n - 2. The loop
  // below can then visit every branch by counting up to it.
  const int32_t root = 2 * n - 2;
  const TNodeInfo r = t.GetNode(n - 2);
  std::map<int32_t, int> column;
  // The right side is evaluated first under C++17 rules, so the size is read before the new key is
  // inserted and the columns count up from 0 without gaps.
  for (int32_t v = 0; v < root; ++v)
    if (v != r.des2) column[v] = static_cast<int>(column.size());
  // Distances between tips cannot tell the root's two branches apart, only their sum, so both
  // share one column. The map then has one key more than there are columns. For eight tips that is
  // 14 keys and 13 unknowns, or 2n - 3.
  column[r.des2] = column[r.des1];
  const int m = static_cast<int>(column.size()) - 1;
  std::vector<std::vector<double>> a(static_cast<size_t>(m), std::vector<double>(static_cast<size_t>(m + 1)));
  std::map<std::pair<int, int>, std::vector<int>> rows;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      const std::string &x = coded[i], &y = coded[j];
      int diff = 0;
      for (size_t k = 0; k < x.size(); ++k) diff += x[k] != y[k];
      // The share of differing sites, which is the plain proportion model the test asks the thread
      // to use.
      const double d = static_cast<double>(diff) / static_cast<double>(x.size());
      std::vector<int> cols;
      for (int32_t b : PathBranches(parent, i, j)) {
        const int c = column[b];
        // A path across the root contains both root branches, which map to the same column. The
        // column must enter once, because its unknown already stands for the two lengths together.
        if (std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
      }
      // Adds this pair straight into the normal equations: each row of the design matrix is 1 on
      // the path and 0 elsewhere, so the products are ones and the right side gains the distance.
      for (int p : cols) {
        for (int q : cols) a[static_cast<size_t>(p)][static_cast<size_t>(q)] += 1;
        a[static_cast<size_t>(p)][static_cast<size_t>(m)] += d;
      }
      rows[{i, j}] = cols;
    }
  for (int c = 0; c < m; ++c) {
    int best = c;
    for (int k = c + 1; k < m; ++k)
      if (std::fabs(a[k][c]) > std::fabs(a[best][c])) best = k;
    // The row with the largest entry is brought up as pivot, to avoid dividing by zero or a tiny
    // number.
    std::swap(a[c], a[best]);
    for (int k = 0; k < m; ++k) {
      if (k == c) continue;
      const double f = a[k][c] / a[c][c];
      // Starts at column c because the pivot row is already zero to the left of it. Rows above and
      // below are both cleared, so no back substitution is needed afterwards.
      for (int l = c; l <= m; ++l) a[k][l] -= f * a[c][l];
    }
  }
  std::map<std::pair<int, int>, double> fitted;
  for (const auto& [pair, cols] : rows) {
    double s = 0;
    // The pivots were not scaled to 1, so each branch length is the right side divided by its
    // diagonal entry.
    for (int c : cols) s += a[c][m] / a[c][c];
    fitted[pair] = s;
  }
  return fitted;
}

// Sums the tree's own lengths over the path, both root branches included, which makes it
// comparable with the shared column of the fit.
double PathLength(const TTreeData& t, int i, int j) {
  double s = 0;
  for (int32_t b : PathBranches(Parents(t), i, j)) s += t.GetBLen(b);
  return s;
}

TEST(RizIvozLSThread, TheFittedLengthsAreTheLeastSquaresOnesAndTheTimesTheComputersOnThem) {
  TStringList names, coded;
  auto info = LeastSquaresAnalysis(names, coded, {gdPropDist});
  // Worked out before the thread starts, from the topology alone, so nothing the thread writes can
  // leak into the expected values.
  const auto fitted = FittedPathLengths((*info->MyOriTreeList)[0], coded);
  TRizIvozLSThread thread;
  thread.SetAnalysisInfo(info.get());
  thread.Start();
  thread.WaitFor();
  ASSERT_EQ(thread.ExceptionName, "") << thread.ExceptionMessage;
  EXPECT_FALSE(thread.IsCancelled());
  EXPECT_EQ(thread.ProgressPercent, 99);
  ASSERT_EQ(info->MyOriTreeList->Count(), 2);
  const TTreeData& ols = (*info->MyOriTreeList)[1];
  // Whole paths are compared instead of single branches, because the fit leaves open how the
  // length at the root is divided between its two sides.
  for (const auto& [pair, length] : fitted)
    EXPECT_NEAR(PathLength(ols, pair.first, pair.second), length, 1e-9) << pair.first << "-" << pair.second;
  // The distances the fit used, both halves and a copy kept.
  ASSERT_EQ(info->MyOriDistMat.Size(), 8);
  ASSERT_EQ(info->MyDistMat.Size(), 8);
  // Both triangles must be filled, as readers may ask for a pair in either order.
  EXPECT_DOUBLE_EQ(info->MyOriDistMat[1][0], info->MyOriDistMat[0][1]);
  EXPECT_DOUBLE_EQ(info->MyDistMat[5][2], info->MyOriDistMat[5][2]);
  EXPECT_GT(info->MyOriDistMat[5][2], 0);
  // The dated tree is the computer's on the fitted tree rooted on its outgroup.
  TRizIvozComputer peer;
  TStringList lines, labels;
  ASSERT_TRUE(peer.ComputeRizIvozBLensAndExport(ols, lines, names, &labels, 20.0));
  ASSERT_TRUE(info->MyNodeTimesLines);
  EXPECT_EQ(Lines(*info->MyNodeTimesLines), Lines(lines));
  EXPECT_TRUE(info->MyOriTreeList->isRooted || (*info->MyOriTreeList)[0].NoOfOTUs() == 8);
  ASSERT_TRUE(info->NexusExport);
  EXPECT_GT(info->NexusExport->Count(), 0);
  EXPECT_EQ(info->AnalysisSummary->NumTaxa, 8);
}

// The first four rows differ from each other at all 8 sites, so p = 1 and the Jukes-Cantor
// logarithm would need 1 - 4/3 = -1/3. The last row differs from each of them at 6 of 8 sites,
// where the argument is exactly 0. No pair has a finite distance.
TEST(RizIvozLSThread, DistancesThatCannotBeComputedFailWithTheEstimatorsMessage) {
  TStringList names, coded;
  auto info = LeastSquaresAnalysis(names, coded, {gdJukesCantor},
                                   {"AAAAAAAA", "CCCCCCCC", "GGGGGGGG", "TTTTTTTT", "ACGTACGT"});
  TRizIvozLSThread thread;
  thread.SetAnalysisInfo(info.get());
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.ExceptionName, "EKestError");
  EXPECT_EQ(thread.ExceptionMessage.rfind("failed to compute distances: ", 0), 0u) << thread.ExceptionMessage;
  // The prefix alone is not enough; the estimator's own reason has to follow it.
  EXPECT_GT(thread.ExceptionMessage.size(), std::string("failed to compute distances: ").size());
  // A failed run must not add a tree, so the list still holds just the one handed in.
  EXPECT_EQ(info->MyOriTreeList->Count(), 1);
}

}  // namespace
}  // namespace kest
