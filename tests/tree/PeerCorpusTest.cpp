// Trees written by other programs read with the splits and lengths that DendroPy reads, and survive being
// written and read back (fixtures made by tests/data/tree/make_corpus.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

// Support stays text because it can be "-" or a label that is not a number; the reading test
// decides which ones to compare.
struct TPeerSplit {
  double Length;
  std::string Support;  // "-" when none
};
// Keys must be spelled exactly as test::SplitLengths spells them, since the two maps are matched
// by key.
struct TPeerTree {
  int Taxa = 0;
  std::map<std::string, TPeerSplit> Splits;
};

// file -> trees, as DendroPy read them.
std::map<std::string, std::vector<TPeerTree>> LoadPeerSplits() {
  std::map<std::string, std::vector<TPeerTree>> out;
  std::ifstream in(test::DataPath("tree/corpus/dendropy_splits.txt"));
  std::string line;
  TPeerTree* current = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("tree ", 0) == 0) {
      std::istringstream s(line.substr(5));
      std::string file;
      int index, taxa;
      s >> file >> index >> taxa;
      out[file].push_back(TPeerTree{taxa, {}});
      // The pointer goes into a vector that may move its elements on push_back, so it is set again
      // after each push and never used across one.
      current = &out[file].back();
      continue;
    }
    // A split line is key, tab, length, tab, support. For "A|B\t0.5\t95" a is 3 and b is 7, giving
    // 0.5 and "95". Lines with fewer than two tabs, or before the first tree line, are skipped.
    const size_t a = line.find('\t'), b = line.rfind('\t');
    if (!current || a == std::string::npos || b == a) continue;
    current->Splits[line.substr(0, a)] =
        TPeerSplit{std::stod(line.substr(a + 1, b - a - 1)), line.substr(b + 1)};
  }
  return out;
}

// Supports per split of one tree of the list (the node below each branch).
std::map<std::string, double> SplitSupports(const TTreeList& list, int t) {
  const TTreeData& tree = list[t];
  const int n = tree.NoOfOTUs();
  auto clades = test::Clades(list, t);
  std::set<std::string> all = clades[static_cast<size_t>(tree.FindRoot())];
  const std::string ref = *all.begin();
  std::map<std::string, double> out;
  // For n = 5 this visits nodes 5, 6 and 7 and stops before 8, the last number in a binary tree of
  // five tips.
  for (int v = n; v <= 2 * n - 3; ++v) {
    const std::string key = test::SplitKey(clades[v], all, ref);
    // The two branches at the root describe the same split, so the larger support is kept. A new
    // entry starts at 0, which also turns negative supports into 0.
    out[key] = std::max(out[key], tree.GetStats(v));
  }
  return out;
}

void ExpectSameAsPeer(const TTreeList& list, int t, const TPeerTree& peer, const std::string& what) {
  ASSERT_EQ(list.GetNoOfOTUs(), peer.Taxa) << what;
  const auto mine = test::SplitLengths(list, t);
  // The difference below is unsigned: a list with fewer splits than the peer wraps to a huge
  // number and fails as well.
  if (list.GetIsBLen())
    ASSERT_EQ(mine.size(), peer.Splits.size()) << what;
  else  // without lengths the resolved root of an unrooted tree adds one split
    ASSERT_LE(mine.size() - peer.Splits.size(), 1u) << what;
  for (const auto& [key, split] : peer.Splits) {
    auto it = mine.find(key);
    ASSERT_NE(it, mine.end()) << what << ": split " << key;
    // The tolerance is absolute near zero and grows with the length: 1e-12 for 0, about 1e-10 for
    // 100.
    EXPECT_NEAR(it->second, split.Length, 1e-12 + 1e-12 * std::fabs(split.Length)) << what << ": " << key;
  }
}

TEST(PeerCorpus, ReadsWithTheSplitsAndLengthsDendroPyReads) {
  const auto peers = LoadPeerSplits();
  // A fixture that cannot be opened gives an empty map, and the loop would then pass without
  // checking anything.
  ASSERT_GE(peers.size(), 10u);
  for (const auto& [file, trees] : peers) {
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewickFile(test::DataPath("tree/corpus/" + file), nullptr)) << file;
    ASSERT_EQ(list.GetCount(), static_cast<int>(trees.size())) << file;
    ASSERT_EQ(list.GetIsBLen(), file != "iqtree_ufboot_trees.nwk") << file;
    for (int t = 0; t < list.GetCount(); ++t) {
      ExpectSameAsPeer(list, t, trees[static_cast<size_t>(t)], file + " tree " + std::to_string(t));
      // Where the peer wrote support labels, they are the supports read (scaled by MaxStats when written).
      const auto supports = SplitSupports(list, t);
      for (const auto& [key, split] : trees[static_cast<size_t>(t)].Splits) {
        double expected;
        if (split.Support == "-" || !TryStrToFloat(split.Support, expected)) continue;
        auto it = supports.find(key);
        ASSERT_NE(it, supports.end()) << file << " " << key;
        EXPECT_NEAR(it->second, expected, 1e-9) << file << " " << key;
      }
    }
  }
}

TEST(PeerCorpus, WritingAndReadingBackGivesTheSameTrees) {
  const auto peers = LoadPeerSplits();
  for (const auto& [file, trees] : peers) {
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewickFile(test::DataPath("tree/corpus/" + file), nullptr)) << file;
    TNewickExportOptions options;
    options.WithStats = list.GetIsStats();
    std::string all;
    for (int t = 0; t < list.GetCount(); ++t) {
      std::string text;
      list.OutputNewickTreeEx(t, options, 0, text);
      ASSERT_FALSE(text.empty()) << file;
      all += text + "\n";
    }
    TTreeList back;
    ASSERT_TRUE(back.ImportFromNewick(all, nullptr)) << file << ": " << back.LastNewickError;
    ASSERT_EQ(back.GetCount(), list.GetCount());
    for (int t = 0; t < list.GetCount(); ++t) {
      // The reread trees are held against DendroPy's splits, not against the first reading, so an
      // error shared by both readings still shows.
      ExpectSameAsPeer(back, t, trees[static_cast<size_t>(t)],
                       file + " written back, tree " + std::to_string(t));
      if (!list.GetIsStats()) continue;
      // Supports come back divided by the support scale the writer used.
      const bool whole = std::fabs(list.MaxStats) < 1e-12;
      const auto a = SplitSupports(list, t), b = SplitSupports(back, t);
      for (const auto& [key, s] : a) {
        if (s <= 0) continue;
        // With MaxStats at zero just the whole part is expected, so 95.7 gives 95; the 1e-13 keeps
        // 94.99999999999999 from becoming 94. With MaxStats at 100, 95 comes back as 0.95.
        const double written = whole ? std::trunc(s + 1e-13) : s / list.MaxStats;
        EXPECT_NEAR(b.at(key), written, 5e-5) << file << " " << key;
      }
    }
  }
}

}  // namespace
}  // namespace kest
