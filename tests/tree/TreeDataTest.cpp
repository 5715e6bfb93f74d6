/*
 * Checks trees, tree lists, splits and the binding of calibrations on trees small enough to follow
 * by hand. Taxa are nodes 0 to n - 1 and internal nodes follow, with the root at 2n - 2 in the
 * trees read here. Lengths, statistics and split lookups use that node number, while GetNode,
 * SetNode and FindMrca count internal nodes from 0. Where pruning or insertion renumbers nodes,
 * the tests mostly look branches up by taxon names instead.
 */
#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "tree/TreeSplit.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

using test::ReadNewick;

TEST(TreeData, SizesFlagsAndRanges) {
  // A size of one is raised to two taxa. That leaves a single internal node, index 0; index 1 is
  // out of range and reads as -1.
  TTreeData one(1, false, false, false);
  EXPECT_EQ(one.NoOfOTUs(), 2);
  EXPECT_EQ(one.GetNode(0).des1, 0);
  EXPECT_EQ(one.GetNode(1).des1, -1);
  EXPECT_DOUBLE_EQ(one.GetBLen(0), 0);
  // Node 0 exists, so writing a length to a tree without lengths throws. The range is checked
  // before that, which is why node 5 below passes quietly.
  EXPECT_THROW(one.SetBLen(0, 1), EKestError);
  one.SetBLen(5, 1);  // out of range: ignored

  TTreeData t(4, true, false, true);
  t.SetStats(4, 90);
  t.SetIsStats(true);
  EXPECT_DOUBLE_EQ(t.GetStats(4), 90);
  // Switching the flag off makes the reader return 0 even though 90 was stored.
  t.SetIsStats(false);
  EXPECT_DOUBLE_EQ(t.GetStats(4), 0);
  EXPECT_EQ(t.EstimateMemoryUsage(), 37 * 4 + 15 + 16 * 3);
  // Unlike the constructor, the setter ignores a size that is too small and keeps the old one.
  t.SetNoOfOTUs(1);
  EXPECT_EQ(t.NoOfOTUs(), 4);
}

TEST(TreeData, CloneOfADescendantIsAPlainCopy) {
  TMPMLTreeData ml(3);
  ml.SetNode(0, 0, 1);
  ml.SetNode(1, 3, 2);
  ml.SetTreeLength(7);
  ml.SetLogLikelihood(-10);
  ml.SetInitialLogLikelihood(-12);
  auto copy = ml.Clone();
  // The clone has the base type, so the tree length and both likelihoods survive only as Value,
  // Value2 and Value3.
  EXPECT_EQ(dynamic_cast<TMPMLTreeData*>(copy.get()), nullptr);
  EXPECT_DOUBLE_EQ(copy->Value(), 7);
  EXPECT_DOUBLE_EQ(copy->Value2(), -10);
  EXPECT_DOUBLE_EQ(copy->Value3(), -12);
  EXPECT_TRUE(copy->isBLen() && copy->isSE() && copy->isStats());
  EXPECT_TRUE(copy->IsSameTree(ml));
  TTreeData other(4, false, false, false);
  EXPECT_FALSE(other.Assign(ml));
}

TEST(TreeData, LikelihoodChecks) {
  TMPMLTreeData ml(3);
  // A tiny positive value is let through as rounding error; 0.001 is beyond the tolerance.
  EXPECT_NO_THROW(ml.SetLogLikelihood(1e-13));
  ml.SetLogLikelihood(-5);
  try {
    ml.SetLogLikelihood(0.001);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()), "log likelihood must be <= 0 but got 1.00E-003");
  }
  // The refused value must not reach either copy of the likelihood.
  EXPECT_DOUBLE_EQ(ml.LogLikelihood(), -5);
  EXPECT_DOUBLE_EQ(ml.Value2(), -5);
  EXPECT_THROW(ml.SetTreeLength(-1), EKestError);
  EXPECT_THROW(ml.SetSumOfBranchLengths(-0.5), EKestError);
  TMPMLTreeData a(3), b(3);
  a.SetTreeLength(5);
  b.SetTreeLength(5);
  a.SetInitialLogLikelihood(-3);
  b.SetInitialLogLikelihood(-2);
  // The tree lengths tie at 5, so the initial likelihoods decide: -3 sorts after -2, the better
  // value first.
  EXPECT_EQ(CompareMPMLTreeData(a, b), 1);
  EXPECT_EQ(CompareMPMLTreeData(b, a), -1);
}

TEST(TreeData, PruningMovesLengthsAndWarnsOfLabels) {
  auto list = ReadNewick("(((A:1,B:2)'lab':3,C:4):5,(D:6,E:7):8);");
  ASSERT_TRUE(list);
  std::string warnings;
  ASSERT_TRUE(list->RemoveOtu("B", false, warnings));
  EXPECT_EQ(warnings,
            "\r\nInternal node label \"lab\" was removed when the taxon labelled \"B\" was removed\r\n");
  // Each key is the side without A, the smallest name. A's own branch is therefore "C|D|E", with 1
  // + 3 = 4, and "D|E" sums the two root branches, 5 + 8 = 13.
  const auto lengths = test::SplitLengths(*list, 0);
  EXPECT_DOUBLE_EQ(lengths.at("C|D|E"), 4);  // A took its parent's branch
  EXPECT_DOUBLE_EQ(lengths.at("C"), 4);
  EXPECT_DOUBLE_EQ(lengths.at("D|E"), 13);
  EXPECT_EQ(list->GetNoOfOTUs(), 4);
  EXPECT_EQ(list->OTUNames.ToVector(), (std::vector<std::string>{"A", "C", "D", "E"}));
  EXPECT_EQ((*list)[0].FindRoot(), 6);

  // A child of the root: the sibling's own length stays.
  auto three = ReadNewick("((A:1,B:2):3,C:4);");
  ASSERT_TRUE(three->RemoveOtu("C", false, warnings));
  // The pair (A,B) becomes the root, and its length 3 is added to neither child.
  EXPECT_DOUBLE_EQ((*three)[0].GetBLen(0), 1);
  EXPECT_DOUBLE_EQ((*three)[0].GetBLen(1), 2);
  // Below three taxa a tree cannot lose a taxon.
  EXPECT_THROW(three->RemoveOtu("A", false, warnings), EKestError);
  // The refusal must leave the name list alone too, or names and trees would disagree on the
  // number of taxa.
  EXPECT_EQ(three->GetNoOfOTUs(), 2);
  EXPECT_EQ(three->OTUNames.Count(), 2);
}

TEST(TreeList, RemovingATaxonWarnsOncePerTree) {
  auto list = ReadNewick("(((A,B)'x',C),(D,E));(((A,B)'y',D),(C,E));");
  std::string warnings;
  // The lower-case name finds taxon A, and the warnings quote it as the caller spelled it, in tree
  // order.
  ASSERT_TRUE(list->RemoveOtu("a", true, warnings));
  EXPECT_EQ(warnings,
            "\r\nInternal node label \"x\" was removed when the taxon labelled \"a\" was removed\r\n"
            "\r\nInternal node label \"y\" was removed when the taxon labelled \"a\" was removed\r\n");
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ((*list)[1].NoOfOTUs(), 4);
  EXPECT_FALSE(list->RemoveOtu("nobody", true, warnings));
  TOutgroupNameValuePairArray pairs;
  list->MarkOutgroupOtu("E");
  list->GetOutgroupNameValuePairs(1, pairs);
  // B, C, D and E are left, so E has moved from index 4 to 3.
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[3].TaxonName, "E");
  EXPECT_TRUE(pairs[3].IsOutgroupMember);
  EXPECT_FALSE(pairs[0].IsOutgroupMember);
}

TEST(TreeData, OutgroupKeptOrRemoved) {
  auto list = ReadNewick("((A,B),(C,(D,E)));");
  list->MarkOutgroupOtu("D");
  list->MarkOutgroupOtu("E");
  std::string w;
  TTreeData& t = *list->GetItems(0);
  t.PruneOtu(4, true, "E", w);
  EXPECT_TRUE(t.GetIsOutgroupMember(3));  // D keeps the outgroup when its sibling goes
  // A and D are now the outgroup, which leaves B and C, the smallest tree allowed.
  t.SetIsOutgroupMember(0, true);
  t.RemoveOutgroupMembers();
  EXPECT_EQ(t.NoOfOTUs(), 2);
  EXPECT_EQ(t.NumOutgroupMembers(), 0);
  TTreeData all(3, false, false, false);
  for (int i = 0; i < 3; ++i) all.SetIsOutgroupMember(i, true);
  // Removing every taxon would leave no tree.
  EXPECT_THROW(all.RemoveOutgroupMembers(), EKestError);
}

TEST(TreeData, InsertingASiblingKeepsTheTree) {
  // The three places are a leaf, the internal node (A,B) and the root.
  for (int v : {0, 4, 6}) {
    auto list = ReadNewick("((A:1,B:2):3,(C:4,D:5):6);");
    TTreeData& t = *list->GetItems(0);
    t.InsertOtuAsSibling(v);
    // The new taxon gets index 4, after the existing ones. It needs its name before the clades are
    // built, since they are sets of names.
    list->SetOTUName(4, "X");
    EXPECT_EQ(t.NoOfOTUs(), 5);
    EXPECT_EQ(t.FindRoot(), 8);
    const auto clades = test::Clades(*list, 0);
    std::set<std::string> all = clades[8];
    EXPECT_EQ(all.size(), 5u) << v;
    // The old lengths stay on their branches; the new branches are 0.
    const auto lengths = test::SplitLengths(*list, 0, true);
    EXPECT_DOUBLE_EQ(lengths.at("X"), 0);
    EXPECT_DOUBLE_EQ(lengths.at("B"), 2);
    EXPECT_DOUBLE_EQ(lengths.at("D"), 5);
  }
}

TEST(TreeData, MrcaSplitsAndSameness) {
  auto list = ReadNewick("((A:0.1,B:0.2):0.3,(C:0.1,D:0.2):0.7);");
  TTreeData& t = *list->GetItems(0);
  // Results are internal indices: 0 is node 4, the parent of A and B, and 2 is the root, node 6. A
  // taxon paired with itself gives its parent.
  EXPECT_EQ(t.FindMrca(0, 1), 0);
  EXPECT_EQ(t.FindMrca(0, 2), 2);
  EXPECT_EQ(t.FindMrca(0, 0), 0);
  EXPECT_EQ(t.FindMrca(6, 0), -1);  // the root has no parent: the climb ends
  EXPECT_EQ(t.FindMrca(0, 9), -1);
  TTreeData cycle(3, false, false, false);  // pairs that never reach a root
  // Nodes 3 and 4 are each other's child, so a climb from taxon 0 would go 3, 4, 3 without end
  // unless it is bounded.
  cycle.SetNode(0, 4, 0);
  cycle.SetNode(1, 3, 1);
  EXPECT_EQ(cycle.FindMrca(0, 2), -1);

  // The lookup needs BuildTreeSplits to have run first.
  EXPECT_THROW(t.FindTreeSplit("1100", 0), EKestError);
  t.BuildTreeSplits();
  EXPECT_EQ(t.FindTreeSplit("1100", 0), 4);
  // Nodes 4 and 5 carry the same split from opposite sides of the root; the lower number is
  // returned for either spelling.
  EXPECT_EQ(t.FindTreeSplit("0011", 0), 4);
  EXPECT_EQ(t.FindTreeSplit("0100", 3), 1);
  EXPECT_EQ(t.FindTreeSplit("1010", 0), -1);
  EXPECT_THROW(t.FindTreeSplit("11x0", 0), EKestError);

  auto moved = t.Clone();
  // The root branches change from 0.3 and 0.7 to 0.5 and 0.5. Their sum is still 1.0, and sameness
  // looks only at the sum because the two form one unrooted branch.
  moved->SetBLen(4, 0.5);
  moved->SetBLen(5, 0.5);
  EXPECT_TRUE(t.IsSameTree(*moved));
  moved->SetBLen(0, 0.11);
  EXPECT_FALSE(t.IsSameTree(*moved));

  int32_t a, b;
  ASSERT_TRUE(t.GetTaxaPairForNode(6, a, b));
  // The pair has one taxon from each side of the root, so the root is their common ancestor.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 3);
}

TEST(TreeList, AddRules) {
  TTreeList list;
  EXPECT_TRUE(list.Add(std::make_unique<TTreeData>(4, false, false, false)));
  // The first tree fixes the taxon count and the flags for the list; a later tree that differs in
  // either is refused.
  auto withLengths = std::make_unique<TTreeData>(4, true, false, false);
  EXPECT_FALSE(list.Add(std::move(withLengths)));
  EXPECT_TRUE(withLengths);  // refused trees stay with the caller
  EXPECT_FALSE(list.Add(std::make_unique<TTreeData>(5, false, false, false)));
  EXPECT_EQ(list.GetCount(), 1);

  TTreeList empty;
  // With no trees in the list, setting the flag has no effect.
  empty.SetIsStats(true);
  EXPECT_DOUBLE_EQ(empty.MaxStats, 0);
  EXPECT_FALSE(empty.GetIsStats());

  auto a = std::make_unique<TTreeData>(3, false, false, false);
  a->SetFreq(1);
  auto b = std::make_unique<TTreeData>(3, false, false, false);
  b->SetFreq(3);
  TTreeList two;
  two.Add(std::move(a));
  two.Add(std::move(b));
  // Frequencies are rescaled in proportion: 1 and 3 out of 4 become 25 and 75.
  two.SetTotalFrequency(100);
  EXPECT_DOUBLE_EQ(two[0].Freq(), 25);
  EXPECT_DOUBLE_EQ(two[1].Freq(), 75);

  auto mp = std::make_unique<TTreeData>(3, false, false, false);
  mp->SetValue(5);
  // A mismatch throws here, whereas Add only returns false.
  EXPECT_THROW(two.AddMPTree(std::move(mp)), EKestError);
}

TEST(TreeList, OutgroupNamesAndSpecies) {
  auto list = ReadNewick("((A,B),(C,D));");
  TStringList names{"a", "x", "c"};
  EXPECT_THROW(list->MarkOutgroupOtus(names), EKestError);
  EXPECT_TRUE((*list)[0].GetIsOutgroupMember(0));  // marked before the unknown name
  EXPECT_FALSE((*list)[0].GetIsOutgroupMember(2));

  list->SetSpeciesName("Homo_sapiens", "c");
  EXPECT_EQ(list->GetSpeciesName(2), "Homo sapiens");
  EXPECT_EQ(list->GetSpeciesName(0), "");
  EXPECT_THROW(list->SetSpeciesName("x", "nobody"), EKestError);

  TTreeList copy;
  TStringList old{"old"};
  copy.SetSpeciesNames(old);
  copy.Assign(*list);
  EXPECT_EQ(copy.SpeciesNames->ToVector(), (std::vector<std::string>{"old", "", "", "Homo sapiens"}));
  EXPECT_EQ(copy.GetCount(), 1);

  TStringList onlyNames, onlyTree;
  TStringList data{"A", "B", "C", "E"};
  EXPECT_FALSE(list->CompareOtuNames(data, onlyNames, onlyTree));
  EXPECT_EQ(onlyNames.ToVector(), std::vector<std::string>{"E"});
  EXPECT_EQ(onlyTree.ToVector(), std::vector<std::string>{"D"});
  // The tree reads "Homo_sapiens" as "Homo sapiens": data spelling it with underscores still match.
  auto apes = ReadNewick("((Homo_sapiens,Pan),(Gorilla,Pongo));");
  ASSERT_TRUE(apes);
  TStringList spelled{"Homo_sapiens", "Pan", "Gorilla", "Pongo_abelii"};
  // The same two output lists are passed again, so the call has to clear them; otherwise E and D
  // would still be there.
  EXPECT_FALSE(apes->CompareOtuNames(spelled, onlyNames, onlyTree));
  EXPECT_EQ(onlyNames.ToVector(), std::vector<std::string>{"Pongo_abelii"});
  EXPECT_EQ(onlyTree.ToVector(), std::vector<std::string>{"Pongo"});
}

TEST(TreeList, CalibrationBinding) {
  auto list = ReadNewick("(((A,B)'n1',C),(D,E));");
  TCalibrations cals;
  auto sample = std::make_unique<TCalibrationTime>(true);
  sample->SetNodeName("nobody");
  cals.Add(std::move(sample));
  try {
    list->ResolveCalibrations(cals);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Invalid taxon name 'nobody' provided for sampling time, not found in tree file");
  }

  TCalibrations ok;
  auto byLabel = std::make_unique<TCalibrationTime>(false);
  // Labels match without regard to case: "N1" finds 'n1' on (A,B), index 0, and the calibration's
  // TaxonA is filled in from that clade.
  byLabel->SetNodeName("N1");
  auto byTaxa = std::make_unique<TCalibrationTime>(false);
  byTaxa->TaxonA = "C";
  byTaxa->TaxonB = "a";
  auto group = std::make_unique<TGroupCalibrationTime>();
  group->TaxaNames = {"D", "E"};
  group->MrcaName = "de";
  auto ingroup = std::make_unique<TIngroupRootCalibration>();
  // The order of adding fixes the indices used below; the local pointers are empty afterwards.
  ok.Add(std::move(byLabel));
  ok.Add(std::move(byTaxa));
  ok.Add(std::move(group));
  ok.Add(std::move(ingroup));
  list->MarkOutgroupOtu("E");
  list->ResolveCalibrations(ok);
  EXPECT_EQ(ok.GetCalibration(0)->NodeId, 0);
  EXPECT_EQ(ok.GetCalibration(0)->TaxonA, "A");
  // C and A meet one step above (A,B), at index 1.
  EXPECT_EQ(ok.GetCalibration(1)->NodeId, 1);
  EXPECT_EQ(ok.GetCalibration(2)->NodeId, 2);
  // Binding the group also writes its MrcaName onto the node as a label.
  EXPECT_EQ((*list)[0].GetInternalNodeLbl(2), "de");
  EXPECT_GE(ok.GetCalibration(3)->NodeId, 5);
}

TEST(TreeSplit, MatchesEitherSide) {
  TTreeSplit s;
  for (int i : {0, 1}) s.AddCladeTaxon(i);
  for (int i : {2, 3}) s.AddOtherTaxon(i);
  EXPECT_TRUE(s.Matches("1100"));
  EXPECT_TRUE(s.Matches("0011"));
  // Taxon 0 alone cuts through the clade {0, 1}, so neither side fits.
  EXPECT_FALSE(s.Matches("1000"));
  EXPECT_THROW(s.Matches(""), EKestError);
}

}  // namespace
}  // namespace kest
