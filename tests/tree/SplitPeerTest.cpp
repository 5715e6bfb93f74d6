/*
 * Compares the partition list built from 100 bootstrap trees with other programs in three ways:
 * its split counts, the supports it gives the branches of a second tree, and the consensus tree it
 * builds. Both sides become maps or sets keyed by the taxa on the side without the last taxon, so
 * a split compares equal however a program rooted its tree. The fixture reads the trees and fills
 * the list before each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"
#include "tree/TreeList.h"
#include "tree/TreeTestUtil.h"

// 100 bootstrap trees of IQ-TREE 2 on a simulated alignment, against DendroPy's split counts, IQ-TREE's own
// supports on its ML tree and PHYLIP consense's tree (tests/data/splits/make_fixture.sh).
namespace kest {
namespace {

// Importing with these names fixes the taxon order, so position t of a partition string stands for
// kTaxa[t].
const TStringList kTaxa{"T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T09", "T10"};
constexpr int kN = 10;

// "key<TAB>value" lines; "#" lines are comments.
std::map<std::string, std::string> ReadTable(const std::string& name) {
  return test::ReadTabTable("splits/" + name);
}

// A split as the taxa on the side without the last taxon, the form of the peer files.
std::string Key(const std::string& bits) {
  // The bits are taken as they come, without flipping: the last taxon must already be '0'.
  // "1100000000" gives "T01|T02".
  std::string key;
  for (int t = 0; t < kN; ++t)
    if (bits[static_cast<size_t>(t)] == '1') key += (key.empty() ? "" : "|") + kTaxa[t];
  return key;
}

// A taxon is set when its membership differs from the last taxon's, which flips a clade holding
// T10. {T09, T10} becomes T01 to T08, while {T01, T02} stays as it is.
std::string Key(const std::set<std::string>& clade) {
  std::string bits(kN, '0');
  for (int t = 0; t < kN; ++t)
    if (clade.count(kTaxa[t]) != clade.count(kTaxa[kN - 1])) bits[static_cast<size_t>(t)] = '1';
  return Key(bits);
}

bool Nontrivial(const std::set<std::string>& clade) {
  return clade.size() >= 2 && clade.size() <= static_cast<size_t>(kN - 2);
}

std::unique_ptr<TTreeList> ReadTrees(const std::string& name) {
  auto list = std::make_unique<TTreeList>();
  EXPECT_TRUE(list->ImportFromNewickFile(test::DataPath("splits/" + name), &kTaxa)) << list->LastNewickError;
  return list;
}

class SplitPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    FTrees = ReadTrees("boot.trees");
    ASSERT_EQ(FTrees->GetCount(), 100);
    FList = std::make_unique<TPartitionList>(kN, 1000, false);
    FList->AddTreeList(*FTrees, false);
  }
  std::unique_ptr<TTreeList> FTrees;
  std::unique_ptr<TPartitionList> FList;
};

TEST_F(SplitPeers, SplitFrequenciesEqualDendroPyCounts) {
  std::map<std::string, double> ours, theirs;
  for (int32_t i = 0; i < FList->GetNoOfPartitions(); ++i)
    ours[Key(FList->GetPartition(i)->AsString())] = FList->GetPartition(i)->Freq;
  for (const auto& [key, count] : ReadTable("dendropy_splits.txt")) theirs[key] = StrToFloat(count);
  EXPECT_EQ(ours, theirs);
  EXPECT_DOUBLE_EQ(FList->GetTotalFrequency(), 100);
  double topologies = 0;
  for (int32_t i = 0; i < FList->GetNoOfTrees(); ++i) topologies += FList->GetTreeFreq(i);
  EXPECT_EQ(topologies, 100);
}

TEST_F(SplitPeers, SupportOnTheMLTreeEqualsIqTreeSupports) {
  auto ml = ReadTrees("ml.tree");
  ASSERT_EQ(ml->GetCount(), 1);
  std::vector<double> support;
  FList->GetBranchFrequencies(NodeArrayOf((*ml)[0]), &support);
  const auto clades = test::Clades(*ml, 0);
  std::map<std::string, double> ours, theirs;
  // Nodes 10 to 17 are the internal nodes below the root, 18. Two internal children of the root
  // give the same key, and the later one overwrites the earlier. The support array starts at the
  // first internal node, hence v - kN.
  for (int v = kN; v <= 2 * kN - 3; ++v)
    if (Nontrivial(clades[static_cast<size_t>(v)]))
      ours[Key(clades[static_cast<size_t>(v)])] = support[static_cast<size_t>(v - kN)] / 100 * 100;
  for (const auto& [key, label] : ReadTable("sup_splits.txt"))
    theirs[key] = StrToFloat(label.substr(0, label.find('/')));
  EXPECT_EQ(ours, theirs);
}

TEST_F(SplitPeers, GreedyConsensusAboveHalfEqualsConsense) {
  TTreeData consensus(kN, false, false, true);
  FList->BuildTreeFromPartitions(consensus);
  TTreeList holder;
  holder.OTUNames = kTaxa;
  // The list takes ownership of what it is given, so it gets a clone; consensus is still read for
  // its statistics below.
  holder.Add(consensus.Clone());
  const auto clades = test::Clades(holder, 0);
  std::set<std::string> ours, oursAll, theirs, theirsAll;
  for (int v = kN; v <= 2 * kN - 3; ++v) {
    if (!Nontrivial(clades[static_cast<size_t>(v)])) continue;
    const std::string key = Key(clades[static_cast<size_t>(v)]);
    oursAll.insert(key);
    if (consensus.GetStats(v) > 50) ours.insert(key);
  }
  for (const auto& [key, count] : ReadTable("consense_splits.txt")) {
    theirsAll.insert(key);
    if (StrToFloat(count) > 50) theirs.insert(key);
  }
  EXPECT_EQ(ours, theirs);
  // Two empty sets would also compare equal.
  EXPECT_FALSE(theirs.empty());
  // Both resolve the rest greedily by frequency.
  EXPECT_EQ(oursAll, theirsAll);
}

}  // namespace
}  // namespace kest
