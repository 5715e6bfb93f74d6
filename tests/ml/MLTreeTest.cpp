/*
 * Checks the likelihood tree against expectations worked out by hand, by a second count of the
 * columns, or by building the same tree with another thread count. A test usually parses Newick
 * text, hands the tree, the sequences and a model to a TMLTree, and calls Initialize, which
 * numbers the site configurations and computes the partial vectors and the log-likelihood. Nodes
 * are numbered leaves first, in sequence order, and the root comes last. Sites, patterns and
 * configurations count from 1, so entry 0 of their arrays stands for none of them. The last tests
 * drive the worker pool by itself, first its division of work and then its jobs over blocks.
 */
#include "ml/tree/MLTree.h"

#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "core/KestErrors.h"
#include "core/SystemMemory.h"
#include "ml/MLTreeTestData.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/ComputeL0L1Thread.h"
#include "support/HeapPeak.h"
#include "tree/TreeData.h"

namespace kest {
namespace {

using test::TreeFromNewick;

// Taxon i gets the i-th letter from 'a', so leaf "c" of a Newick string becomes node 2 and belongs
// to seqs[2]. The names stay lower-case letters up to n = 26.
TStringList Names(int n) {
  TStringList names;
  for (int i = 0; i < n; ++i) names.Add(std::string(1, static_cast<char>('a' + i)));
  return names;
}

// A JC model whose parameters count as ready, so that building a tree leaves them alone.
struct TReadyJC : THKYModel {
  TReadyJC() : THKYModel(false, 0, 1) { ParamsReady = true; }
};

TEST(MLTree, TwoSequencesMakeThreeNodes) {
  TStringList seqs{"ACGTA", "ACGAA"};
  TReadyJC model;
  auto td = TreeFromNewick("(a:0.1,b:0.2);", Names(2));
  TMLTree tree(seqs, *td, model, false);
  // Two leaves and the root fill entries 0 to 2; the vector has one more entry, which stays null,
  // so a loop over Node must allow for it.
  ASSERT_EQ(tree.Node.size(), 4u);
  EXPECT_EQ(tree.Node[3], nullptr);
  EXPECT_EQ(tree.Root, tree.Node[2].get());
  EXPECT_EQ(tree.Root->Des1, tree.Node[1].get()) << "the longer leaf branch carries the root branch";
  // Loading moves the root to the end of one leaf branch: 0.1 + 0.2 goes to b in full, and the
  // other child is left with a fixed length of 0.
  EXPECT_DOUBLE_EQ(tree.Root->Des1->BLen, 0.3);
  EXPECT_EQ(tree.Root->Des2->BLen, 0.0);
  EXPECT_TRUE(tree.Root->Des2->FixedBLen);
  EXPECT_FALSE(tree.Initialized);
  EXPECT_EQ(tree.LogLikelihood, 0.0);
  EXPECT_EQ(tree.Precision, 8);

  tree.Initialize(false, true);
  EXPECT_TRUE(tree.Initialized);
  // Distinct code pairs: (A,A), (C,C), (G,G), (T,A).
  EXPECT_EQ(tree.GetNoOfPatterns(), 4);
  EXPECT_EQ(tree.Root->NoOfL0Configs, 4);
  // Site 5 repeats the (A,A) of site 1, so pattern 1 counts two sites and the other three count
  // one each. Entry 0 belongs to no pattern.
  EXPECT_EQ(tree.PatternCount, (std::vector<int32_t>{0, 2, 1, 1, 1}));
  // The Jukes-Cantor formula for a path of 0.3: e = exp(-0.4), about 0.670, which gives 0.1882 for
  // a site with equal bases and 0.0206 for a site with two different ones. Four sites are equal
  // and one differs.
  const Extended e = std::exp(-4.0 * 0.3 / 3.0);
  const Extended same = 0.25 * (0.25 + 0.75 * e), diff = 0.25 * (0.25 - 0.25 * e);
  EXPECT_NEAR(tree.LogLikelihood, 4 * std::log(same) + std::log(diff), 1e-12);
}

TEST(MLTree, LoadingReRootsOnTheLongestLeafBranch) {
  TStringList seqs{"ACGT", "ACGA", "ACTT", "AGGT"};
  TReadyJC model;
  {
    // Without lengths in the text every branch reads as 0, so the choice of the root's branch is a
    // tie among all leaves.
    auto td = TreeFromNewick("((a,b),(c,d));", Names(4));
    TMLTree tree(seqs, *td, model, false);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tree.Node[static_cast<size_t>(i)]->BLen, 0.0);
    EXPECT_TRUE(tree.Node[0]->Flag) << "leaf 0 wins when every leaf branch is 0";
    EXPECT_EQ(tree.Root->Des1, tree.Node[0].get());
  }
  {
    // The internal branch of 0.9 is the longest of all, but the root goes to a leaf branch: b with
    // 0.3 beats d with 0.25.
    auto td = TreeFromNewick("((a:0.1,b:0.3):0.9,(c:0.2,d:0.25):0.1);", Names(4));
    TMLTree tree(seqs, *td, model, false);
    EXPECT_EQ(tree.Root->Des1, tree.Node[1].get()) << "a leaf branch, never the longer internal one";
    EXPECT_DOUBLE_EQ(tree.Root->Des1->BLen, 0.3);
    EXPECT_EQ(tree.Root->Des2->BLen, 0.0);
    TMLTreeNode* ab = tree.Root->Des2;
    // Once b hangs from the root, its former parent holds a, c and d, hence size 3. The longest
    // way down is root, ab, cd, c: three steps, the height expected below.
    EXPECT_EQ(ab->Size, 3);
    EXPECT_EQ(tree.Root->Size, 4);
    EXPECT_EQ(tree.Root->Height, 3);
    // The old root branch (0.9 + 0.1) now hangs below the former parent of b.
    TMLTreeNode* cd = ab->Des1 == tree.Node[0].get() ? ab->Des2 : ab->Des1;
    EXPECT_DOUBLE_EQ(cd->BLen, 1.0);
    // The loaded root's two children were nodes 4 and 5. Their numbers are kept although the root
    // has moved away from the branch between them.
    EXPECT_EQ(tree.OrgDes1, 4);
    EXPECT_EQ(tree.OrgDes2, 5);
  }
}

TEST(MLTree, NegativeLengthsStandardErrorsAndTheWayBack) {
  TStringList seqs{"ACGTTA", "ACGATA", "ACTTTA", "AGGTCA"};
  TReadyJC model;
  TTreeData td(4, true, false, false);
  // SetNode counts internal nodes from 0, while the children it takes are numbered over the whole
  // tree. With four taxa, entry 0 is node 4, entry 1 is node 5 and entry 2, which joins them, is
  // the root, node 6.
  td.SetNode(0, 0, 1);
  td.SetNode(1, 2, 3);
  td.SetNode(2, 4, 5);
  const double lens[6] = {0.1, -0.2, 0.05, 0.3, 0.02, 0.04};
  for (int i = 0; i < 6; ++i) td.SetBLen(i, lens[i]);
  TMLTree tree(seqs, td, model, false);
  EXPECT_EQ(tree.Node[1]->BLen, 0.0) << "a negative length reads as 0";
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(tree.Node[static_cast<size_t>(i)]->BLenVar, 0.0) << "no standard errors";

  td.SetIsSE(true);
  td.SetSE(0, 0.01);
  td.SetSE(3, 0.03);
  // The tree was built before the standard errors existed, so the data has to be loaded again for
  // them to arrive.
  tree.SetTreeData(td);
  EXPECT_DOUBLE_EQ(tree.Node[0]->GetSE(), 0.01);
  tree.Initialize(false, true);
  const Extended lnL = tree.LogLikelihood;

  // Created without lengths or standard errors: GetTreeData must switch both on itself, since the
  // tree holds them.
  TTreeData back(4, false, false, false);
  ASSERT_TRUE(tree.GetTreeData(back));
  EXPECT_TRUE(back.isBLen());
  EXPECT_TRUE(back.isSE());
  // The value goes out as a double, so the likelihood is narrowed the same way before an exact
  // comparison.
  EXPECT_EQ(back.Value(), static_cast<double>(lnL));
  EXPECT_EQ(back.FindRoot(), 6);
  TMLTree again(seqs, back, model, false);
  again.Initialize(false, true);
  EXPECT_NEAR(again.LogLikelihood, lnL, 1e-12);

  // The same topology and numbering: lengths only, the root's two branches merged into Des2.
  tree.SetBLens(back);
  // Des1 held the whole root branch after loading and holds nothing now. The model is reversible,
  // so only the sum of the root's two branches matters and the likelihood stays the same up to
  // rounding.
  EXPECT_EQ(tree.Root->Des1->BLen, 0.0);
  EXPECT_EQ(tree.Root->Des1->GetSE(), 0.0);
  EXPECT_NEAR(tree.LogLikelihood, lnL, 1e-12);
}

TEST(MLTree, RefusesDataItCannotHold) {
  TReadyJC model;
  auto td = TreeFromNewick("((a:0.1,b:0.2):0.1,c:0.1);", Names(3));
  TStringList ragged{"ACGT", "ACG", "ACGT"};
  EXPECT_THROW(TMLTree(ragged, *td, model, false), EKestError);
  TStringList four{"ACGT", "ACGT", "ACGT", "ACGT"};
  EXPECT_THROW(TMLTree(four, *td, model, false), EKestError) << "taxa of the tree and the sequences differ";
  // Leaf 1 is a child of both internal nodes, while node 3, the first of them, is a child of none.
  // Such data is not a tree and has to be refused before anything walks it.
  TTreeData loop(3, true, false, false);
  loop.SetNode(0, 0, 1);
  loop.SetNode(1, 1, 2);
  TStringList three{"ACGT", "ACGT", "ACGT"};
  EXPECT_THROW(TMLTree(three, loop, model, false), EKestError) << "node 1 named twice";
}

TEST(MLTree, LogLikelihoodCheckPatternConstructorAndCancel) {
  TStringList seqs{"ACGT", "ACGA", "TCGA"};
  TReadyJC model;
  auto td = TreeFromNewick("((a:0.1,b:0.2):0.1,c:0.1);", Names(3));
  // This constructor takes the number of sites apart from the sequences: four columns stand for
  // 100 sites, so TotalNoOfSites cannot be read off the sequence length.
  TMLTree tree(100, seqs, *td, model, false);
  EXPECT_EQ(tree.Precision, 0);
  EXPECT_EQ(tree.TotalNoOfSites, 100);
  tree.SetLogLikelihood(0);
  // The logarithm of a probability cannot exceed 0. Zero itself is accepted, and even the tiniest
  // positive value throws and leaves the stored one as it was.
  EXPECT_THROW(tree.SetLogLikelihood(1e-300), EKestError);
  EXPECT_EQ(tree.LogLikelihood, 0.0);
  tree.SetNoOfThreads(0);
  EXPECT_EQ(tree.NoOfThreads, 1) << "at least the coordinator";

  int calls = 0;
  // Returning true asks for a stop. The first call returns false and passes, the second returns
  // true and makes DoProgress throw.
  tree.OnProgress = [&](int32_t, const std::string&) { return ++calls >= 2; };
  tree.DoProgress(10, "x");
  EXPECT_THROW(tree.DoProgress(20, "x"), EAbort);
  tree.NoProgress = true;
  EXPECT_THROW(tree.DoProgress(30, "x"), EAbort) << "a stop once asked for is not taken back";
  // Cancelled is what keeps DoProgress throwing after the stop. Once it is cleared by hand the
  // next call passes, and NoProgress keeps it from reaching the callback, so the count stays at 2.
  tree.Cancelled = false;
  tree.DoProgress(30, "x");
  EXPECT_EQ(calls, 2) << "no events while NoProgress is set";
}

TEST(MLTree, MemoryEstimates) {
  // This is the formula written out two lines below with 1000 in place of two billion: 2 * (8000 +
  // 56 + 1908) = 19928.
  EXPECT_EQ(EstimateDNAModelMemory(1000, 4), 19928);
  EXPECT_EQ(EstimateProteinModelMemory(1000, 4), 68174);
  // The result is 32000003928, far beyond 32 bits, so the product must be widened before it is
  // multiplied.
  EXPECT_EQ(EstimateDNAModelMemory(2000000000, 4), 2 * (8 * 2000000000LL + 56 + 1908)) << "64-bit arithmetic";

  TStringList seqs{"ACGTACGTAA", "ACGAACGTAA", "TCGAACCTAA", "TCGAACCTGA"};
  THKYModel model(false, 0.5, 4);
  model.ParamsReady = true;
  auto td = TreeFromNewick("((a:0.1,b:0.2):0.1,(c:0.1,d:0.3):0.1);", Names(4));
  TMLTree tree(seqs, *td, model, false);
  tree.Initialize(false, true);
  const int64_t node = sizeof(TMLTreeNode) + 4 * 4 + 4 * 4 * 4 + 8 * 16;
  const TMLTreeNode& leaf = *tree.Node[0];
  // Ten sites and the unused entry 0 give the 11. The 17 is the 16 nucleotide codes with their
  // entry 0, counted once for a leaf and not once per rate category.
  EXPECT_EQ(leaf.MemorySize(), node + (8 * 4 + 4) * 17 + 4 * 11 + 11);
  const TMLTreeNode& inner = *tree.Root;
  // An internal node has a row for each pattern and for entry 0, in each of the 4 rate categories,
  // and it has two integer arrays per site where a leaf has one.
  EXPECT_EQ(inner.MemorySize(), node + (8 * 4 + 4) * (tree.GetNoOfPatterns() + 1) * 4 + 8 * 11 + 3 * 11);
  int64_t sum = 0;
  for (int i = 0; i < 7; ++i) sum += tree.Node[static_cast<size_t>(i)]->MemorySize();
  EXPECT_EQ(tree.MemorySize(), sum + 4 * 10 + 205 + EstimateDNAModelMemory(10, 4));

  // Refused before the partial vectors are allocated.
  TMLTree big(seqs, *td, model, false);
  // The query replaces the real one for the whole process, so it must be cleared again before
  // another tree is initialized.
  SetAvailablePhysicalMemoryQuery([] { return int64_t{1000}; });
  try {
    big.Initialize(false, true);
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_NE(std::string(e.what()).find("needs about"), std::string::npos) << e.what();
  }
  SetAvailablePhysicalMemoryQuery(nullptr);
  for (int i = 4; i < 7; ++i) EXPECT_TRUE(big.Node[static_cast<size_t>(i)]->L1.IsNil());
}

#if defined(__GLIBC__)
// Measured on the heap: what a tree holds once every vector is made (both sides' vectors, the branch steps'
// spares) is within its full size, and a system with room for its L1 vectors alone refuses the tree.
TEST(MLTree, FullMemorySizeCoversWhatTheTreeHolds) {
  if (!test::HeapIsCounted()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
  // 50 x 2,000 (the search benchmarks' set): large enough vectors to be mapped apart from the heap's blocks.
  const TMLSeqData data = test::ReadMLPhylip("../mlsearch/sim50.phy");
  THKYModel model(false, 0.5, 4);
  model.ParamsReady = true;
  auto td = TreeFromNewick(test::ReadNewick("../mlsearch/sim50.true.nwk"), data.Names);
  // Blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so the sum is
  // needed to see the large vectors at all.
  const auto inUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
  };
  int64_t held = 0, full = 0, l1 = 0;
  {
    // Taken before the tree exists, so the difference leaves out the alignment, the model and the
    // parsed tree.
    const int64_t before = inUse();
    TMLTree tree(data.Seqs, *td, model, false);
    tree.Initialize(false, true);
    // Initialize alone does not make every vector. The outside configurations, the L0 vectors and
    // the branch optimization have to follow in this order before the heap shows the full holding.
    tree.ComputeL0Config(tree.Root);
    tree.ComputeAllL0();
    tree.OptimizeBLens(nullptr, 0, "");
    held = inUse() - before;
    full = tree.FullMemorySize();
    l1 = tree.MemorySize();
  }
  // An upper bound: the L0 vectors are counted at the pattern count, which few nodes reach here.
  EXPECT_LE(held, full);
  EXPECT_LE(full, 2 * held);
  ASSERT_LT(l1, held * 9 / 10) << "the L1 vectors are not all of it";
  TMLTree big(data.Seqs, *td, model, false);
  // Nine tenths of the measured size is more than the L1 vectors need, as asserted just above, and
  // less than the full size. A check that counted L1 alone would let this tree through.
  SetAvailablePhysicalMemoryQuery([&] { return held * 9 / 10; });
  EXPECT_THROW(big.Initialize(false, true), EKestError);
  SetAvailablePhysicalMemoryQuery(nullptr);
}
#endif

TEST(MLTree, NodeAssign) {
  TStringList seqs{"ACGTACGTAA", "ACGAACGTAA", "TCGAACCTAA", "TCGAACCTGA"};
  THKYModel model(false, 0.5, 2);
  model.ParamsReady = true;
  auto td = TreeFromNewick("((a:0.1,b:0.2):0.1,(c:0.1,d:0.3):0.1);", Names(4));
  TMLTree tree(seqs, *td, model, false);
  tree.Initialize(false, true);
  const TMLTreeNode& src = *tree.Root->Des2;
  // Made with an index of its own but for the same 10 sites as the source, so Assign accepts it
  // and overwrites the 9.
  TMLTreeNode copy(9, true, 4, 10, 2, 4, 10);
  copy.Assign(src);
  EXPECT_EQ(copy.Index, src.Index);
  EXPECT_FALSE(copy.IsOTU());
  EXPECT_NE(copy.L0Config, copy.L1Config) << "an internal node gets separate per-site arrays";
  for (int s = 0; s <= 10; ++s) EXPECT_EQ(copy.L1Config[s], src.L1Config[s]);
  EXPECT_EQ(copy.L1Site, src.L1Site);
  EXPECT_EQ(copy.L1.At(1, 1)[2], src.L1.At(1, 1)[2]);
  EXPECT_EQ(copy.Prob[1][0][3], src.Prob[1][0][3]);

  // Eleven sites against the source's ten: Assign must leave this node as it is, keeping index 3
  // and no vectors.
  TMLTreeNode other(3, true, 4, 11, 2, 4, 11);
  other.Assign(src);
  EXPECT_EQ(other.Index, 3) << "nodes over other sites are not copied";
  EXPECT_TRUE(other.L1.IsNil());
}

// The code of each character as the tree codes it: upper case, U as T, everything unknown as "?".
std::string CodedColumn(const TStringList& seqs, int s) {
  std::string col;
  for (int i = 0; i < seqs.Count(); ++i) {
    // toupper is undefined for negative values, which a plain char can have, hence the detour
    // through unsigned char.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(seqs[i][static_cast<size_t>(s)])));
    if (c == 'U') c = 'T';
    // N is not in the list, so N, X and '.' all become "?", while "-" stays a code of its own. A
    // column with a gap is therefore never merged with one that has an unknown in the same place.
    if (std::string("ATCGRYMKWSBVDH-").find(c) == std::string::npos) c = '?';
    col += c;
  }
  return col;
}

TEST(MLTreeSiteConfig, PatternsAreTheDistinctCodedColumns) {
  // The fixed seed gives the same alignment in each run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  const std::string alphabet = "AAAACCCGGGTTTacgtuNRY-?.X";
  TStringList seqs;
  for (int i = 0; i < 8; ++i) {
    std::string s;
    // Few distinct characters per column so that columns repeat.
    for (int k = 0; k < 400; ++k) s += alphabet[(rng() % 3 == 0 ? rng() : k * 7 + (k % 5)) % alphabet.size()];
    seqs.Add(s);
  }
  TReadyJC model;
  auto td = TreeFromNewick(
      "(((a:0.1,b:0.1):0.1,(c:0.1,d:0.1):0.1):0.1,((e:0.1,f:0.1):0.1,(g:0.1,h:0.1):0.1):0.1);", Names(8));
  std::map<std::string, int> columns;
  for (int s = 0; s < 400; ++s) ++columns[CodedColumn(seqs, s)];
  for (int threads : {1, 4}) {
    TMLTree tree(seqs, *td, model, false);
    tree.SetNoOfThreads(threads);
    tree.Initialize(false, true);
    ASSERT_EQ(tree.GetNoOfPatterns(), static_cast<int>(columns.size())) << threads << " threads";
    int total = 0;
    for (int p = 1; p <= tree.GetNoOfPatterns(); ++p) {
      // L1Site gives the first site of a configuration, counted from 1, while CodedColumn counts
      // from 0, hence first - 1 below.
      const int first = tree.Root->L1Site[static_cast<size_t>(p)];
      EXPECT_EQ(tree.PatternCount[static_cast<size_t>(p)], columns[CodedColumn(seqs, first - 1)]);
      total += tree.PatternCount[static_cast<size_t>(p)];
    }
    EXPECT_EQ(total, 400);
    EXPECT_EQ(tree.PatternWeight, std::vector<int32_t>(tree.PatternCount.size(), 0)) << "no weight table";
  }
}

TEST(MLTreeSiteConfig, OneAndFourWorkersBuildTheSameConfigurations) {
  const TMLSeqData data = test::ReadMLPhylip("sim12.phy");
  TReadyJC model;
  auto td = TreeFromNewick(test::ReadNewick("sim12.nwk"), data.Names);
  TMLTree one(data.Seqs, *td, model, false), four(data.Seqs, *td, model, false);
  one.SetNoOfThreads(1);
  four.SetNoOfThreads(4);
  one.Initialize(false, true);
  four.Initialize(false, true);
  // A precondition of the test: the fixture needs more patterns than this for the comparison to
  // reach the numbering by block.
  ASSERT_GT(one.GetNoOfPatterns(), TMLTree::kPatternBlock);
  EXPECT_FALSE(one.NumbersByBlock());
  ASSERT_TRUE(four.NumbersByBlock());
  const int patterns = one.GetNoOfPatterns();
  // Rounds up so that a last, partly filled block counts: with blocks of 64, 65 patterns would
  // make 2.
  const int blocks = (patterns + TMLTree::kConfigBlock - 1) / TMLTree::kConfigBlock;
  int byBlock = 0;
  for (int i = 0; i < 23; ++i) {
    const TMLTreeNode &a = *one.Node[static_cast<size_t>(i)], &b = *four.Node[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    // Beside the root a node's outside is its sibling's inside, numbered as that is; below, sites that share
    // an outside configuration share it in the other tree too (which may tell apart some of its blocks).
    const bool besideRoot = !b.IsOTU() && b.Anc == four.Root;
    std::map<int, int> outside;
    for (int s = 0; s <= 600; ++s) {
      if (besideRoot) ASSERT_EQ(b.Sibling()->L1Config[s], b.L0Config[s]);
      // emplace keeps the first value stored under a key, so this compares each site with the
      // first one that had the same configuration in b. If b's 5 was met with a's 7 and later with
      // a's 8, the check fails. One direction is enough, because b may split what a holds
      // together.
      ASSERT_EQ(outside.emplace(b.L0Config[s], a.L0Config[s]).first->second, a.L0Config[s]) << "site " << s;
      ASSERT_EQ(a.Des1SideGaps[s], b.Des1SideGaps[s]);
    }
    // Nodes with few configurations, and leaves, keep their numbering across all sites.
    if (2 * a.NoOfL1Configs <= patterns || a.IsOTU()) {
      EXPECT_TRUE(b.L1Block.empty());
      for (int s = 0; s <= 600; ++s) ASSERT_EQ(a.L1Config[s], b.L1Config[s]);
      continue;
    }
    ++byBlock;
    // One entry more than there are blocks, because block k ends where block k + 1 begins: its
    // configurations are L1Block[k] + 1 to L1Block[k + 1].
    ASSERT_EQ(b.L1Block.size(), static_cast<size_t>(blocks) + 1);
    // Within a pattern block, sites share a configuration in one tree when they do in the other; each
    // block's configurations lie in its own range, first sites in order.
    std::map<std::pair<int, int>, int> there, back;
    for (int s = 1; s <= 600; ++s) {
      // At the root a configuration is a pattern, so this finds the block of the site's pattern.
      // Patterns count from 1, hence the - 1.
      const int block = (one.Root->L1Config[s] - 1) / TMLTree::kConfigBlock;
      // The block is part of the key since one configuration of a may have a different number in
      // each block of b. The two maps together show a one-to-one match within a block.
      ASSERT_EQ(there.emplace(std::make_pair(block, a.L1Config[s]), b.L1Config[s]).first->second,
                b.L1Config[s]);
      ASSERT_EQ(back.emplace(std::make_pair(block, b.L1Config[s]), a.L1Config[s]).first->second,
                a.L1Config[s]);
      ASSERT_GT(b.L1Config[s], b.L1Block[static_cast<size_t>(block)]) << "site " << s;
      ASSERT_LE(b.L1Config[s], b.L1Block[static_cast<size_t>(block) + 1]) << "site " << s;
    }
    EXPECT_TRUE(std::is_sorted(b.L1Site.begin(), b.L1Site.end()));
  }
  EXPECT_GE(byBlock, 2) << "the root and its larger side";
  for (int s = 1; s <= 600; ++s) ASSERT_EQ(one.Root->L1Config[s], four.Root->L1Config[s]) << "the patterns";
  EXPECT_EQ(one.LogLikelihood, four.LogLikelihood);
  // The outside configurations follow the inside ones as finally numbered: building them again, parents
  // first, changes nothing.
  std::vector<TMLTreeNode*> order{four.Root};
  // The list grows while it is walked, so it is indexed: push_back may move the elements and would
  // invalidate an iterator. Each parent enters before its children, whose outside depends on it.
  for (size_t i = 0; i < order.size(); ++i)
    for (TMLTreeNode* d : {order[i]->Des1, order[i]->Des2})
      if (!d->IsOTU()) order.push_back(d);
  for (TMLTreeNode* v : order) {
    SCOPED_TRACE(v->Index);
    // Copied because ComputeL0Config writes into the same array. 601 covers entry 0 and the 600
    // sites.
    const std::vector<int32_t> before(v->L0Config, v->L0Config + 601);
    const int32_t count = v->NoOfL0Configs;
    four.ComputeL0Config(v);
    ASSERT_EQ(v->NoOfL0Configs, count);
    ASSERT_EQ(std::vector<int32_t>(v->L0Config, v->L0Config + 601), before);
  }
}

TEST(MLTreeSiteConfig, CodesGapsAndTheRootsNeighbours) {
  TStringList seqs{"Aa-NUtC", "AAnN?TC", "ACGT-TC", "GCGTATC"};
  TReadyJC model;
  auto td = TreeFromNewick("((a:0.1,b:0.2):0.1,(c:0.1,d:0.3):0.1);", Names(4));
  TMLTree tree(seqs, *td, model, false);
  tree.Initialize(false, true);
  const TMLTreeNode& a = *tree.Node[0];
  EXPECT_EQ(a.L1Config[1], a.L1Config[2]) << "lower case codes as upper case";
  EXPECT_EQ(a.L1Config[5], 2) << "U is T";
  EXPECT_EQ(a.L1Config[3], 15);
  EXPECT_EQ(a.L1Config[4], 16);
  EXPECT_EQ(a.L0Config, a.L1Config) << "a leaf has one array";
  // For a leaf L1Site is indexed by code: the first site that has the code, or 0 if the sequence
  // lacks it. Code 1 is A, first seen at site 1, and 16 is the N at site 4.
  EXPECT_EQ(a.L1Site[1], 1);
  EXPECT_EQ(a.L1Site[16], 4);
  EXPECT_EQ(a.L1Site[4], 0) << "no G in a";
  for (int k = 0; k < 4; ++k) EXPECT_EQ(a.L1.At(3, 15)[k], a.L1.At(0, 16)[k]) << "gap and N: equal vectors";
  // The value is a set of bits: 1 for data in the subtree, 2 for a gap. A parent joins those of
  // its children, so at site 3 the gap of a and the n of b give 2 + 1 = 3, while N and ? at site 4
  // give 1.
  EXPECT_EQ(a.SubtreeGaps[3], 2);
  EXPECT_EQ(a.SubtreeGaps[4], 1) << "N is data";

  const TMLTreeNode& b = *tree.Node[1];
  // Sites 3 (gap / N) and 4 (N / N) of a and b differ only in a's gap: different configurations.
  const TMLTreeNode* ab = b.Anc;
  EXPECT_NE(ab->L1Config[3], ab->L1Config[4]);
  EXPECT_EQ(ab->SubtreeGaps[3], 3) << "a gap and data below";
  EXPECT_EQ(ab->SubtreeGaps[4], 1);

  // The root's other child sees the subtree of its sibling as its outside.
  TMLTreeNode* child = tree.Root->Des2;
  TMLTreeNode* sibling = tree.Root->Des1;
  if (!child->IsOTU()) {
    // The child stands at the root on a branch of length 0, so all that lies outside it is its
    // sibling, here leaf d, whose numbering is taken over as it is.
    EXPECT_EQ(child->NoOfL0Configs, sibling->NoOfL1Configs);
    for (int s = 1; s <= 7; ++s) EXPECT_EQ(child->L0Config[s], sibling->L1Config[s]);
  }
}

TEST(MLTreeSiteConfig, AminoAcidCodes) {
  test::TPoissonTestModel model(false, 0, 1);
  model.ParamsReady = true;
  TStringList seqs{"ARNDCQEGHILKMFPSTWYV-UBX", "arndcqeghilkmfpstwyv?ZJO"};
  auto td = TreeFromNewick("(a:0.1,b:0.2);", Names(2));
  TMLTree tree(seqs, *td, model, false);
  const TMLTreeNode& a = *tree.Node[0];
  const TMLTreeNode& b = *tree.Node[1];
  for (int s = 1; s <= 20; ++s) {
    EXPECT_EQ(a.L1Config[s], s);
    EXPECT_EQ(b.L1Config[s], s);
  }
  EXPECT_EQ(a.L1Config[21], 21);
  EXPECT_EQ(a.L1Config[22], 22) << "U is no amino acid";
  // This counts the codes a leaf can have, not those that occur in its sequence.
  EXPECT_EQ(a.NoOfL1Configs, 22);
  // State k - 1 belongs to code k: code 3 is N, with 1 at index 2 and 0 beside it. The unknown,
  // code 22, has 1 even at the last state, as it excludes none.
  EXPECT_EQ(a.L1.At(0, 3)[2], 1.0);
  EXPECT_EQ(a.L1.At(0, 3)[1], 0.0);
  EXPECT_EQ(a.L1.At(0, 22)[19], 1.0);
}

TEST(MLTreeSiteConfig, WeightsAndAQuietCancel) {
  TStringList seqs{"AACGT", "AACGA", "AACTT"};
  THKYModel model(false, 0, 1);
  model.ParamsReady = true;
  // One weight per site, after the unused entry 0. Sites 1 and 2 form one pattern, whose weight is
  // 2 + 3 = 5; site 3 has weight 0, yet its pattern keeps its place and its count.
  const std::vector<int32_t> weights{0, 2, 3, 0, 1, 5};
  model.SetBootTable(&weights);
  auto td = TreeFromNewick("((a:0.1,b:0.2):0.1,c:0.1);", Names(3));
  TMLTree tree(seqs, *td, model, false);
  tree.Initialize(false, true);
  EXPECT_EQ(tree.GetNoOfPatterns(), 4);
  EXPECT_EQ(tree.PatternCount, (std::vector<int32_t>{0, 2, 1, 1, 1}));
  EXPECT_EQ(tree.PatternWeight, (std::vector<int32_t>{0, 5, 0, 1, 5}));

  // Five sites need six entries, and this table has two, so it must be refused and not read past
  // its end.
  const std::vector<int32_t> shortTable{0, 1};
  model.SetBootTable(&shortTable);
  EXPECT_THROW(tree.Initialize(false, true), EKestError);
  // Without this the configuration pass below would still have the short table set, and would not
  // test the stop alone.
  model.SetBootTable(nullptr);

  for (int threads : {1, 3}) {
    tree.SetNoOfThreads(threads);
    tree.SetCancelled(true);
    try {
      tree.InitSiteConfig();
      ADD_FAILURE() << "no stop";
    } catch (const EAbort& e) {
      EXPECT_STREQ(e.what(), "Operation aborted") << "a stop, not an error of the configuration pass";
    }
    tree.SetCancelled(false);
  }
}

TEST(MLTreePool, RangesOfOneTask) {
  // A part carries enough category-configurations to be worth a hand-over, and there are never more parts
  // than threads.
  EXPECT_EQ(TComputeL0L1Thread::NumberOfParts(5, 5, true, 8), 1);
  EXPECT_EQ(TComputeL0L1Thread::NumberOfParts(4, 20000, false, 8), 8);
  EXPECT_EQ(TComputeL0L1Thread::NumberOfParts(1, 600, false, 8), 2);
  // The third argument lowers the amount of work asked of a part: the same 600 configurations make
  // 3 parts here and 2 above. With no configurations at all there is still one part.
  EXPECT_EQ(TComputeL0L1Thread::NumberOfParts(1, 600, true, 8), 3);
  EXPECT_EQ(TComputeL0L1Thread::NumberOfParts(1, 0, false, 8), 1);
  int32_t covered = 0;
  for (int p = 0; p < 7; ++p) {
    int32_t first, last;
    // Ranges count from 1 and include both ends. 1000 = 7 * 142 + 6, so no part is shorter than
    // 142, and each must start right after the one before it.
    TComputeL0L1Thread::PartRange(1000, 7, p, first, last);
    EXPECT_EQ(first, covered + 1);
    EXPECT_GE(last - first + 1, 142);
    covered = last;
  }
  EXPECT_EQ(covered, 1000);
  // The runs of a job over blocks: contiguous, in thread order, as even as possible, the caller's (thread
  // 0) never the empty one while there is a block.
  for (const auto& [count, threads] : {std::pair{33, 8}, {3, 8}, {1, 8}, {8, 8}, {100, 7}, {0, 4}, {9, 2}}) {
    EXPECT_EQ(TComputeL0L1Thread::RunBegin(count, threads, 0), 0);
    EXPECT_EQ(TComputeL0L1Thread::RunBegin(count, threads, threads), count) << count << " " << threads;
    if (count > 0) {
      EXPECT_GE(TComputeL0L1Thread::RunBegin(count, threads, 1), 1) << count << " " << threads;
    }
    for (int j = 0; j < threads; ++j) {
      const int32_t size = TComputeL0L1Thread::RunBegin(count, threads, j + 1) -
                           TComputeL0L1Thread::RunBegin(count, threads, j);
      EXPECT_GE(size, count / threads) << count << " " << threads << " run " << j;
      EXPECT_LE(size, (count + threads - 1) / threads) << count << " " << threads << " run " << j;
    }
  }
}

// A pool without a tree's computations: only its jobs over blocks are used.
struct TBarePoolTree : TMLTree {
  // The count is set directly and before the pool is made, because the pool takes its number of
  // threads from the tree.
  explicit TBarePoolTree(int32_t Threads) { NoOfThreads = Threads; }
};

// Jobs over blocks in quick turn, some with a slow block that holds its taker so that others take over its
// run, and counts below, at and above the number of threads: every block of every job runs exactly once, and
// the job is over when RunBlocks returns.
TEST(MLTreePool, EveryBlockRunsOnceWhoeverTakesIt) {
  TBarePoolTree tree(8);
  TComputeL0L1Thread pool(&tree);
  ASSERT_EQ(pool.NoOfThreads, 8);
  std::vector<std::atomic<int32_t>> hits(80);
  std::vector<int32_t> late;
  for (int32_t job = 0; job < 600; ++job) {
    // Runs through counts from 1 to 75, within the 80 counters: job 0 has 1 block, job 11 has 3,
    // job 8 has 57.
    const int32_t count = 1 + (job * 7) % 75;
    for (int32_t b = 0; b < count; ++b) hits[static_cast<size_t>(b)] = 0;
    // Every fourth job has a slow block at a changing place: job 44 has 9 blocks and holds up
    // block 11 % 9 = 2.
    const int32_t slow = job % 4 == 0 ? (job / 4) % count : -1;
    pool.RunBlocks(count, [&](int32_t b) {
      // The wait comes before the hit is recorded, so a RunBlocks that returned too early would
      // leave this counter at 0.
      if (b == slow) std::this_thread::sleep_for(std::chrono::microseconds(300));
      hits[static_cast<size_t>(b)].fetch_add(1);
    });
    for (int32_t b = 0; b < count; ++b)
      if (hits[static_cast<size_t>(b)].load() != 1) late.push_back(job * 1000 + b);
  }
  // The message is built only when the check fails, so front() is not called on an empty vector.
  EXPECT_TRUE(late.empty()) << late.size() << " blocks ran other than once, first job*1000+block "
                            << late.front();
  EXPECT_FALSE(pool.Failed());
}

}  // namespace
}  // namespace kest
