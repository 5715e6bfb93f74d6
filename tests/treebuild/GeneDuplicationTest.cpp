/*
 * Checks the search that marks gene duplications and speciations on a gene tree, and the thread
 * that runs it. Trees are read from Newick text, and the species of each leaf is cut from its
 * name. MarkRooted writes the event flags into a tree, and the helpers turn them into sorted lists
 * of leaf names, so results compare without regard to node numbers or child order. Expected values
 * come from small worked trees and from a fixture of ete3 results. The rooting tests look for the
 * branches whose root needs the fewest duplications.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDupSearch.h"
#include "treebuild/GeneDuplicationThread.h"

namespace kest {

namespace {

using TCluster = std::vector<std::string>;

// Throws on unreadable text, so a mistyped tree ends the test at once instead of passing an empty
// list on.
std::unique_ptr<TTreeList> ReadTree(const std::string& newick) {
  auto list = std::make_unique<TTreeList>();
  if (!list->ImportFromNewick(newick, nullptr)) throw EKestError("cannot read " + newick);
  return list;
}

// Leaf names as written in the Newick text (the reader turns "_" into blanks).
std::vector<std::string> Names(const TTreeList& list) {
  // Position i belongs to leaf i. Leaves looks names up by node number and SpeciesOf keeps the
  // same order, so the list must not be sorted or filtered.
  std::vector<std::string> names;
  for (int i = 0; i < list.GetNoOfOTUs(); ++i) {
    std::string name = list.GetOTUName(i);
    std::replace(name.begin(), name.end(), ' ', '_');
    names.push_back(name);
  }
  return names;
}

// Species of leaves named "<gene>_<species>".
std::vector<std::string> SpeciesOf(const TTreeList& list) {
  std::vector<std::string> species;
  // Cuts after the first underscore: "a1_A" gives "A". A name without one is kept whole, since
  // npos + 1 wraps to 0.
  for (const std::string& name : Names(list)) species.push_back(name.substr(name.find('_') + 1));
  return species;
}

// Walks down from the node with a stack. Sorting at the end makes the result the same whichever
// child was visited first.
TCluster Leaves(const TTreeData& tree, int32_t node, const std::vector<std::string>& names) {
  TCluster c;
  std::vector<int32_t> stack{node};
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    if (v < tree.NoOfOTUs()) {
      c.push_back(names[static_cast<size_t>(v)]);
    } else {
      stack.push_back(tree.GetNode(v - tree.NoOfOTUs()).des1);
      stack.push_back(tree.GetNode(v - tree.NoOfOTUs()).des2);
    }
  }
  std::sort(c.begin(), c.end());
  return c;
}

// Leaf sets of the internal nodes flagged as duplications (or speciations), sorted.
std::vector<TCluster> Flagged(const TTreeData& tree, const std::vector<std::string>& names, bool dups) {
  std::vector<TCluster> result;
  const int32_t n = tree.NoOfOTUs();
  for (int32_t v = 0; v < 2 * n - 1; ++v) {
    const bool on = dups ? tree.GetIsGeneDupEvent(v) : tree.GetIsSpeciationEvent(v);
    if (!on) continue;
    // Leaves are scanned too, because only an internal node can be an event and a flag on a leaf
    // must show up as a failure.
    EXPECT_GE(v, n) << "a leaf carries a flag";
    result.push_back(Leaves(tree, v, names));
  }
  std::sort(result.begin(), result.end());
  return result;
}

// The root's side that does not hold the alphabetically first leaf.
TCluster RootSide(const TTreeData& tree, const std::vector<std::string>& names) {
  // The root is the last internal node, at index n - 2.
  const TNodeInfo root = tree.GetNode(tree.NoOfOTUs() - 2);
  const std::string first = *std::min_element(names.begin(), names.end());
  // A rooting splits the leaves in two, and either half may be des1. Taking the half without the
  // first name gives each rooting one fixed description.
  TCluster side = Leaves(tree, root.des1, names);
  if (std::find(side.begin(), side.end(), first) != side.end()) side = Leaves(tree, root.des2, names);
  return side;
}

// Both lists are compared as they stand with the sorted output of Flagged, so they must be written
// in sorted order, inside each cluster as well.
struct TWorkedCase {
  const char* Gene;
  const char* SpeciesTree;  // empty: species overlap
  std::vector<TCluster> Dups;
  std::vector<TCluster> Speciations;
};

}  // namespace

TEST(GeneDupSearchTest, WorkedTreesOnTheirRoot) {
  // In the third case (a1,b1) maps to the species node (A,B), while (a2,c1) maps to the species
  // root. The gene root maps there too, the same place as its child, so it is a duplication. The
  // cases without a species tree list no speciations, even at a root whose sides share no species.
  const std::vector<TWorkedCase> cases = {
      {"((a1_A,a2_A),b1_B);", "", {{"a1_A", "a2_A"}}, {}},
      {"((a1_A,b1_B),c1_C);", "((A,B),C);", {}, {{"a1_A", "b1_B"}, {"a1_A", "b1_B", "c1_C"}}},
      {"((a1_A,b1_B),(a2_A,c1_C));",
       "((A,B),C);",
       {{"a1_A", "a2_A", "b1_B", "c1_C"}},
       {{"a1_A", "b1_B"}, {"a2_A", "c1_C"}}},
      // Two single-species clades of one species under one node.
      {"(((a1_A,a2_A),(a3_A,a4_A)),b1_B);",
       "((A,B),C);",
       {{"a1_A", "a2_A"}, {"a1_A", "a2_A", "a3_A", "a4_A"}, {"a3_A", "a4_A"}},
       {{"a1_A", "a2_A", "a3_A", "a4_A", "b1_B"}}},
      // Letter case of species does not matter, on either side.
      {"((a1_Homo,a2_HOMO),b1_mus);", "", {{"a1_Homo", "a2_HOMO"}}, {}},
      {"((a1_homo,b1_Mus),c1_RAT);",
       "((HOMO,mus),Rat);",
       {},
       {{"a1_homo", "b1_Mus"}, {"a1_homo", "b1_Mus", "c1_RAT"}}},
  };
  for (const TWorkedCase& c : cases) {
    SCOPED_TRACE(c.Gene);
    auto gene = ReadTree(c.Gene);
    std::unique_ptr<TTreeList> species;
    std::vector<std::string> speciesNames;
    // An empty string means no species tree: both pointers passed to the search are then null. The
    // tree and its names are declared outside this block because the search is given their
    // addresses.
    if (*c.SpeciesTree) {
      species = ReadTree(c.SpeciesTree);
      speciesNames = Names(*species);
    }
    const TGeneDupSearch search(gene->operator[](0), SpeciesOf(*gene),
                                species ? species->GetItems(0) : nullptr, species ? &speciesNames : nullptr);
    TTreeData& tree = (*gene)[0];
    // Returns the number of duplications and sets the flags on the tree, which the checks below
    // read back.
    const int32_t dups = search.MarkRooted(tree);
    EXPECT_EQ(dups, static_cast<int32_t>(c.Dups.size()));
    EXPECT_EQ(Flagged(tree, Names(*gene), true), c.Dups);
    EXPECT_EQ(Flagged(tree, Names(*gene), false), c.Speciations);
  }
}

TEST(GeneDupSearchTest, EveryBranchIsTriedAndEachBestRootingKeptOnce) {
  // Rooted on a1; one best root lies on the branch of the single B leaf, away from the given root.
  auto gene = ReadTree("(a1_A,(c1_C,((a2_A,c2_C),b1_B)));");
  // On the given root two nodes count: the root has A on both sides and the node below it has C on
  // both sides.
  const TGeneDupSearch search((*gene)[0], SpeciesOf(*gene));
  int32_t fewest = -1;
  auto best = search.BestRootings(fewest);
  EXPECT_EQ(fewest, 1);
  std::vector<TCluster> sides;
  for (const auto& tree : best) {
    EXPECT_EQ(search.MarkRooted(*tree), fewest);
    sides.push_back(RootSide(*tree, Names(*gene)));
  }
  std::sort(sides.begin(), sides.end());
  // The three roots with one duplication. On the branch of b1, for example, (a1,c1) and (a2,c2)
  // meet in one node that repeats A and C, and the root then joins B to them without overlap.
  const std::vector<TCluster> expected = {{"a2_A", "b1_B", "c2_C"}, {"a2_A", "c2_C"}, {"b1_B"}};
  EXPECT_EQ(sides, expected);
  // A stop between result trees leaves none.
  EXPECT_TRUE(search.BestRootings(fewest, [](int32_t) { return true; }).empty());
  // 2n-3 distinct branches of the unrooted tree, each tried once.
  const std::vector<int32_t> counts = search.CountAllRootings();
  // Negative entries are not counts and are skipped. Five leaves give 2 x 5 - 3 = 7 branches.
  EXPECT_EQ(std::count_if(counts.begin(), counts.end(), [](int32_t c) { return c >= 0; }), 7);
}

TEST(GeneDupSearchTest, TwoLeafTreeHasOneRooting) {
  auto gene = ReadTree("(a1_A,a2_A);");
  const TGeneDupSearch search((*gene)[0], SpeciesOf(*gene));
  int32_t fewest = -1;
  auto best = search.BestRootings(fewest);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(fewest, 1);
  // With two leaves, node 2 is the root and the sole internal node.
  EXPECT_TRUE(best[0]->GetIsGeneDupEvent(2));
}

TEST(GeneDupSearchTest, BadInputsAreRefusedWithTheirReason) {
  auto gene = ReadTree("((a1_A,b1_B),d1_D);");
  auto species = ReadTree("((A,B),C);");
  const std::vector<std::string> names = Names(*species);
  try {
    TGeneDupSearch search((*gene)[0], SpeciesOf(*gene), species->GetItems(0), &names);
    FAIL() << "a species missing from the species tree was accepted";
  } catch (const EKestError& e) {
    // The species is written D in the gene tree but reported as "d", since names are matched
    // without regard to case.
    EXPECT_STREQ(e.what(), "A species from the gene tree is not found in the species tree: d");
  }
  TTreeData& broken = (*species)[0];
  broken.SetNode(1, 0, 2);  // leaf 0 under two nodes, node 3 left without a parent
  // Every species of this tree is in the species tree, so the refusal can only come from the
  // broken structure.
  auto gene2 = ReadTree("((a1_A,b1_B),c1_C);");
  EXPECT_THROW(TGeneDupSearch((*gene2)[0], SpeciesOf(*gene2), &broken, &names), EKestError);
  EXPECT_THROW(TGeneDupSearch((*gene2)[0], {"A", "", "C"}), EKestError);
}

TEST(GeneDupSearchTest, AgreesWithEte3OnSeededTrees) {
  std::ifstream in(test::DataPath("genedups/ete3_events.json"));
  ASSERT_TRUE(in.good());
  const nlohmann::json fixture = nlohmann::json::parse(in);
  // Keeps a nearly empty fixture from passing with hardly any comparison made.
  ASSERT_GE(fixture["cases"].size(), 10u);
  for (const auto& c : fixture["cases"]) {
    const std::string newick = c["gene"];
    SCOPED_TRACE(newick.substr(0, 40));
    auto gene = ReadTree(newick);
    auto species = ReadTree(c["species_tree"].get<std::string>());
    const std::vector<std::string> names = Names(*gene);
    const std::vector<std::string> speciesNames = Names(*species);
    // Sorts the order of the clusters but not the names within each, so the fixture has to store
    // those already sorted.
    const auto clusters = [](const nlohmann::json& j) {
      auto v = j.get<std::vector<TCluster>>();
      std::sort(v.begin(), v.end());
      return v;
    };

    const TGeneDupSearch overlap((*gene)[0], SpeciesOf(*gene));
    // Both searches write their flags into the same tree. The overlap result must be read before
    // the next MarkRooted replaces it.
    overlap.MarkRooted((*gene)[0]);
    EXPECT_EQ(Flagged((*gene)[0], names, true), clusters(c["overlap_dups"]));

    const TGeneDupSearch recon((*gene)[0], SpeciesOf(*gene), species->GetItems(0), &speciesNames);
    recon.MarkRooted((*gene)[0]);
    EXPECT_EQ(Flagged((*gene)[0], names, true), clusters(c["recon_dups"]));
    EXPECT_EQ(Flagged((*gene)[0], names, false), clusters(c["recon_specs"]));

    for (const char* kind : {"overlap", "recon"}) {
      const std::string key = std::string("unrooted_") + kind;
      // Not every case needs an unrooted result; a kind without a recorded minimum is passed over.
      if (!c.contains(key + "_min")) continue;
      const TGeneDupSearch& search = std::string(kind) == "overlap" ? overlap : recon;
      int32_t fewest = -1;
      const auto best = search.BestRootings(fewest);
      EXPECT_EQ(fewest, c[key + "_min"].get<int32_t>()) << kind;
      std::vector<TCluster> sides;
      for (const auto& tree : best) {
        // Marking a returned tree again must give the minimum it was chosen for, so the count
        // found while trying roots agrees with a full marking.
        EXPECT_EQ(search.MarkRooted(*tree), fewest);
        sides.push_back(RootSide(*tree, names));
      }
      std::sort(sides.begin(), sides.end());
      EXPECT_EQ(sides, clusters(c[key + "_best"])) << kind;
    }
  }
}

TEST(GeneDuplicationThreadTest, SearchesRootedAndUnrootedTreesAndReportsFailures) {
  struct TCase {
    const char* Gene;
    const char* Species;
    bool Rooted;
    bool Succeeds;
    int Trees;
    const char* Error;
  };
  // In the second case all three branches tie: the root on b1 leaves the pair a1, a2 as the
  // duplication, and a root on a1 or a2 has A on both sides. The last case fails and still expects
  // its one input tree in the list.
  const std::vector<TCase> cases = {
      {"((a1_A,b1_B),(a2_A,c1_C));", "((A,B),C);", true, true, 1, ""},
      {"((a1_A,a2_A),b1_B);", "", false, true, 3, ""},
      {"((a1_A,b1_B),d1_D);", "((A,B),C);", true, false, 1,
       "A species from the gene tree is not found in the species tree: d"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Gene);
    auto gene = ReadTree(c.Gene);
    const std::vector<std::string> species = SpeciesOf(*gene);
    // The thread takes no species vector; the species are stored in the tree list under each
    // leaf's name before it is handed over.
    for (int i = 0; i < gene->GetNoOfOTUs(); ++i)
      gene->SetSpeciesName(species[static_cast<size_t>(i)], gene->GetOTUName(i));
    TGeneDuplicationThread thread(true);
    thread.GeneTreeRooted = c.Rooted;
    thread.UsedSpeciesTree = *c.Species != 0;
    // The thread takes ownership and gene is null from here on, so the results are read through
    // GeneTreeList.
    thread.SetInputTrees(*c.Species ? ReadTree(c.Species) : nullptr, std::move(gene));
    ASSERT_TRUE(thread.Start());
    thread.WaitFor();
    EXPECT_EQ(thread.SearchSucceeded, c.Succeeds);
    EXPECT_EQ(thread.ErrorMessage, c.Error);
    EXPECT_EQ(thread.GeneTreeList->GetCount(), c.Trees);
    if (c.Succeeds) {
      EXPECT_TRUE(thread.GeneTreeList->isRooted);
      EXPECT_EQ(thread.GetThreadName(), "Gene duplication search");
    }
  }
}

}  // namespace kest
