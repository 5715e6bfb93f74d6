// The little-bootstraps time tree: replicate time trees pooled per clade onto the reference tree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "divtime/RizIvozComputer.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "tree/Calibrations.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace little_bootstraps_vaduzaze_test {

// A taxon's id is its position here: o is 0 and a to e are 1 to 5. Clade sets such as {4, 5} for
// (d,e) depend on this order, as does the outgroup being entry 0.
const TStringList& Names() {
  static const TStringList names{"o", "a", "b", "c", "d", "e"};
  return names;
}

// Clock-like: every tip 3 from the root; o is the outgroup.
const char* kReference = "(o:3,((a:1,b:1):1,(c:1.5,(d:0.5,e:0.5):1):0.5):1);";
// b and c swapped: the clades (a,b) and (c,(d,e)) are not in it.
const char* kSwapped = "(o:3,((a:1,c:1):1,(b:1.5,(d:0.5,e:0.5):1):0.5):1);";

// Throws instead of using an ASSERT macro, which can't be used in a function that returns a value.
// The tree is cloned because the list dies on return. Id 0 is flagged as outgroup whatever names
// are passed, so the outgroup must come first in them.
std::unique_ptr<TTreeData> Tree(const std::string& newick, const TStringList& names = Names()) {
  TTreeList list;
  if (!list.ImportFromNewick(newick, &names)) throw std::runtime_error("unreadable " + newick);
  auto t = list[0].Clone();
  t->SetIsOutgroupMember(0, true);
  return t;
}

// Subsamples of replicate trees: the given shape with every branch stretched by a seeded factor.
std::vector<std::unique_ptr<TTreeList>> Replicates(int subsamples, int reps, uint64_t seed,
                                                   const std::function<const char*(int, int)>& shape) {
  // One generator runs through all subsamples, so adding a replicate changes every later draw. The
  // normal distribution's algorithm is left to the standard library, so tests should expect ranges
  // rather than exact noisy values.
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> noise(0, 0.15);
  std::vector<std::unique_ptr<TTreeList>> lists;
  for (int s = 0; s < subsamples; ++s) {
    auto list = std::make_unique<TTreeList>();
    list->AssignOtuNames(Names());
    for (int r = 0; r < reps; ++r) {
      auto t = Tree(shape(s, r));
      // A rooted tree of n tips has 2n - 2 branches, 10 for six taxa. The exponential keeps every
      // factor positive; one standard deviation of noise scales a branch by about 0.86 or 1.16, so
      // the tips no longer lie equally far from the root.
      for (int b = 0; b < 2 * t->NoOfOTUs() - 2; ++b) t->SetBLen(b, t->GetBLen(b) * std::exp(noise(rng)));
      list->Add(std::move(t));
    }
    lists.push_back(std::move(list));
  }
  return lists;
}

// Finds an internal node by the tips below it, since two trees may number the same clade
// differently. The taxa must be in ascending order; -1 means the tree lacks the clade. With six
// tips the internal ids tried are 6 to 10.
int32_t NodeOfClade(const TTreeData& tree, const std::vector<int>& taxa) {
  TSimpleTreeDataAdapter a;
  a.SetTreeDataAndNames(tree, true, false, Names());
  for (int32_t v = tree.NoOfOTUs(); v < 2 * tree.NoOfOTUs() - 1; ++v) {
    std::vector<int> below;
    std::function<void(const TSimpleTreeNode*)> walk = [&](const TSimpleTreeNode* n) {
      if (n->IsOTU)
        below.push_back(n->NodeIndex);
      else {
        walk(n->Des1);
        walk(n->Des2);
      }
    };
    walk(a.Nodes[static_cast<size_t>(v)].get());
    // The walk meets tips in drawing order, which depends on how the descendants are arranged, so
    // they are sorted before the comparison.
    std::sort(below.begin(), below.end());
    if (below == taxa) return v;
  }
  return -1;
}

TEST(LittleBootstrapsVaduzaze, MeanTimesLieInTheirIntervalsAndInTheFullDataRun) {
  const auto reference = Tree(kReference);
  // Replicate 3 of each subsample has the swapped shape, so (a,b) and (c,(d,e)) occur in 36 of the
  // 40 trees, while (d,e) and the ingroup occur in all of them.
  TLittleBootstrapsVaduzaze dating(
      Replicates(4, 10, 7, [](int, int r) { return r == 3 ? kSwapped : kReference; }), Names(), *reference);
  ASSERT_TRUE(dating.ComputeTimes(nullptr));
  EXPECT_FALSE(dating.IsSmoothed);
  EXPECT_EQ(dating.NumTaxa(), 6);
  // The clades' true ages lie in the intervals; a full-data run on one noisy copy of the tree has its own
  // intervals, which hold the pooled times.
  auto noisy = std::move(Replicates(1, 1, 99, [](int, int) { return kReference; })[0]);
  TRizIvozComputer full;
  ASSERT_NE(full.ComputeRizIvozBLens((*noisy)[0], 20), nullptr);
  // Ages are read off the reference: (d,e) is at 0.5, adding c gives 0.5 + 1 = 1.5, and the
  // ingroup root is at 1.5 + 0.5 = 2. No calibrations are passed, so times compare directly with
  // branch lengths.
  const std::map<std::vector<int>, double> truth{
      {{1, 2}, 1}, {{4, 5}, 0.5}, {{3, 4, 5}, 1.5}, {{1, 2, 3, 4, 5}, 2}};
  for (const auto& [clade, age] : truth) {
    const int32_t v = NodeOfClade(*reference, clade);
    ASSERT_GE(v, 0);
    const double t = dating.NodeTime(v), lo = dating.LowerTime(v), hi = dating.UpperTime(v);
    EXPECT_LE(lo, t + 1e-12) << v;
    EXPECT_GE(hi, t - 1e-12) << v;
    EXPECT_LE(lo, age) << v;
    EXPECT_GE(hi, age) << v;
    // The full run has its own work tree, so the clade is looked up again there instead of reusing
    // v.
    const int32_t w = NodeOfClade(*full.WorkTree, clade);
    ASSERT_GE(w, 0);
    EXPECT_GE(t, full.GetNodeMinHeight(w)) << v;
    EXPECT_LE(t, full.GetNodeMaxHeight(w)) << v;
    // Error bars are distances from the mean time, not the interval's end points.
    double above = 0, below = 0;
    dating.GetErrorBars(v, above, below);
    EXPECT_NEAR(above, hi - t, 1e-12);
    EXPECT_NEAR(below, t - lo, 1e-12);
  }
  // The ingroup root is the root's child that is not the outgroup.
  EXPECT_DOUBLE_EQ(dating.RootTime(), dating.NodeTime(NodeOfClade(*reference, {1, 2, 3, 4, 5})));
  std::string notes;
  dating.GetCaptionNotes(notes);
  EXPECT_NE(notes.find("Note: times and confidence intervals were estimated"), std::string::npos);

  // The Newick text is the ingroup with the mean times: read back, its node heights are the times.
  std::string newick;
  dating.GetNewick(false, newick);
  ASSERT_EQ(newick.back(), ';');
  // A search for the bare letter works only because no ingroup name contains an o.
  EXPECT_EQ(newick.find("o"), std::string::npos) << "the outgroup is not written: " << newick;
  // Without the outgroup the ids shift down by one, so a is now 0.
  const TStringList ingroup{"a", "b", "c", "d", "e"};
  TTreeList read;
  ASSERT_TRUE(read.ImportFromNewick(newick, &ingroup)) << newick;
  TSimpleTreeDataAdapter a;
  a.SetTreeDataAndNames(read[0], true, false, ingroup);
  EXPECT_TRUE(a.IsUltrametric());
  EXPECT_NEAR(a.GetTreeHeight(), dating.RootTime(), 1e-6);
}

TEST(LittleBootstrapsVaduzaze, NodeTimesTableColumnsLabelsAndSessionRoundTrip) {
  const auto reference = Tree(kReference);
  TLittleBootstrapsVaduzaze dating(Replicates(2, 5, 3, [](int, int) { return kReference; }), Names(),
                                   *reference);
  ASSERT_TRUE(dating.ComputeTimes(nullptr));
  const auto table = dating.GetNodeTimesTable();
  std::istringstream header((*table)[0]);
  std::vector<std::string> columns;
  for (std::string c; header >> c;) columns.push_back(c);
  EXPECT_EQ(columns, (std::vector<std::string>{"NodeLabel", "NodeId", "Des1", "Des2", "Rizivoz", "StdErr",
                                               "CI-Lower", "CI-Upper"}));
  // Row 0 is the header and node v is in row v + 1: tips fill rows 1 to 6, internal nodes 7 to 11,
  // and row 12 is blank.
  EXPECT_EQ((*table)[1].rfind("o [*]", 0), 0u) << (*table)[1];
  // Printed ids count from 1, so tip a, id 1, shows as 2, with dashes for the descendants it
  // lacks.
  EXPECT_NE((*table)[2].find("   2     -     -"), std::string::npos) << (*table)[2];
  bool clade = false, root = false;
  for (int i = 7; i < 12; ++i) {
    clade = clade || (*table)[i].rfind("{ ", 0) == 0;
    root = root || (*table)[i].find("} [*]") != std::string::npos;
  }
  EXPECT_TRUE(clade && root);
  EXPECT_EQ((*table)[12], "");

  std::ostringstream out;
  TBinaryWriter w(out);
  ASSERT_TRUE(dating.WriteToFile(w));
  std::istringstream in(out.str());
  TBinaryReader r(in);
  TLittleBootstrapsVaduzaze read(r, Names(), 6, true, INT32_MAX);
  // Nothing may be left over: the reader must consume exactly what the writer produced, or data
  // stored after this block would be misread.
  EXPECT_EQ(r.Remaining(), 0);
  const auto again = read.GetNodeTimesTable();
  EXPECT_EQ(again->Text(), table->Text());
  EXPECT_EQ(read.GetNewick(false), dating.GetNewick(false));
  for (int v = 0; v < 11; ++v) EXPECT_DOUBLE_EQ(read.NodeTime(v), dating.NodeTime(v)) << v;

  // Damaged blocks fail with a message, at every length short of the whole.
  const std::string bytes = out.str();
  // Cuts fall at 0, 7, 14 and so on, so the empty stream is tried as well.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    std::istringstream part(bytes.substr(0, cut));
    TBinaryReader pr(part);
    EXPECT_THROW(TLittleBootstrapsVaduzaze(pr, Names(), 6, true, INT32_MAX), EKestError) << cut;
  }
}

TEST(LittleBootstrapsVaduzaze, ManyTaxaHideCladeLabels) {
  TStringList names;
  std::string newick = "t0:1";
  // Builds a ladder of 48 taxa, each step wrapping the tree so far: i = 1 gives (t0:1,t1:2):1, and
  // i = 2 gives ((t0:1,t1:2):1,t2:3):1.
  for (int i = 1; i < 48; ++i) {
    names.Add("t" + std::to_string(i));
    newick = "(" + newick + ",t" + std::to_string(i) + ":" + std::to_string(i + 1) + "):1";
  }
  // The loop starts at t1, so t0 goes in front to make each id match the number in its name.
  names.Insert(0, "t0");
  // Drops the last two characters, the ":1" that would give the root a branch.
  newick = newick.substr(0, newick.size() - 2) + ";";
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick(newick, &names));
  auto reps = std::make_unique<TTreeList>();
  reps->AssignOtuNames(names);
  reps->Add(list[0].Clone());
  reps->Add(list[0].Clone());
  std::vector<std::unique_ptr<TTreeList>> lists;
  lists.push_back(std::move(reps));
  TLittleBootstrapsVaduzaze dating(std::move(lists), names, list[0]);
  ASSERT_TRUE(dating.ComputeTimes(nullptr));
  const auto table = dating.GetNodeTimesTable();
  // Tips take rows 1 to 48, so internal nodes start at row 49. Their labels begin with a dash
  // instead of the "{ " seen with six taxa.
  for (int i = 49; i < 95; ++i) EXPECT_EQ((*table)[i].rfind("-", 0), 0u) << (*table)[i];
}

// Calibrations (a,b) in [5, 6] and (a,c) in [1, 2] conflict on the reference shape, where (a,c) is above
// (a,b), and hold on the swapped one: replicates of the reference shape are skipped.
TEST(LittleBootstrapsVaduzaze, FailingCalibratedReplicatesAreSkipped) {
  // Builds a new list per call, so the second run does not depend on what the first did to its
  // calibrations.
  auto calibrations = [] {
    auto list = std::make_unique<TCalibrations>();
    for (auto [x, y, lo, hi] : std::vector<std::tuple<const char*, const char*, double, double>>{
             {"a", "b", 5, 6}, {"a", "c", 1, 2}}) {
      auto c = std::make_unique<TCalibrationTime>(false);
      c->TaxonA = x;
      c->TaxonB = y;
      c->SetMinTime(lo);
      c->SetMaxTime(hi);
      list->Add(std::move(c));
    }
    return list;
  };
  // The swapped shape is the reference because (a,c) must be a clade of it for the lookup below to
  // succeed.
  const auto reference = Tree(kSwapped);
  auto cals = calibrations();
  // On the reference shape (a,c) meet at the ingroup root, at most 2 old, yet (a,b) below it must
  // be at least 5. On the swapped shape (a,b) meet at the ingroup root instead, above (a,c). Two
  // failures in each of two subsamples give 4 skips and leave 8 trees.
  TLittleBootstrapsVaduzaze dating(
      Replicates(2, 6, 5, [](int, int r) { return r < 2 ? kReference : kSwapped; }), Names(), *reference);
  ASSERT_TRUE(dating.ComputeTimes(cals.get()));
  EXPECT_EQ(dating.SkipLog.Count(), 4);
  // The message counts replicates and subsamples from 1, while the shape function counts from 0.
  EXPECT_EQ(dating.SkipLog[0],
            "skipping div time estimation for replicate 1 from subsample 1 because Rizivoz failed");
  EXPECT_EQ(dating.SkippedTrees->GetCount(), 4);
  const int32_t ac = NodeOfClade(*reference, {1, 3});
  EXPECT_GE(dating.NodeTime(ac), 1 - 1e-9);
  EXPECT_LE(dating.NodeTime(ac), 2 + 1e-9);
  const auto table = dating.GetNodeTimesTable();
  std::istringstream header((*table)[0]);
  int columns = 0;
  for (std::string c; header >> c;) ++columns;
  // One more column than the eight of the table computed without calibrations.
  EXPECT_EQ(columns, 9);

  auto failing = calibrations();
  TLittleBootstrapsVaduzaze none(Replicates(2, 3, 5, [](int, int) { return kReference; }), Names(),
                                 *reference);
  // The exception is caught by hand so that its text can be compared and the skip log still
  // examined afterwards.
  try {
    none.ComputeTimes(failing.get());
    ADD_FAILURE() << "every replicate failed";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "failed to generate Rizivoz trees for Little Bootstraps timing");
  }
  // The log outlives the throw and holds an entry for each of the 2 x 3 replicates.
  EXPECT_EQ(none.SkipLog.Count(), 6);
}

}  // namespace little_bootstraps_vaduzaze_test
}  // namespace kest
