// IQ-TREE 2's tree files with every support option (tests/data/newick/iqtree) read with the splits,
// lengths and support labels that DendroPy reads from them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

struct TEdge {
  double Length = 0;
  std::string Label;
};

std::map<std::string, TEdge> DendroPyEdges(const std::string& name) {
  std::ifstream in(test::DataPath("newick/iqtree/" + name + ".dendropy"));
  std::map<std::string, TEdge> edges;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key, length, label;
    std::getline(fields, key, '\t');
    std::getline(fields, length, '\t');
    std::getline(fields, label, '\t');
    edges[key] = {StrToFloat(length), label};
  }
  return edges;
}

TEST(IqTreeSupport, EverySupportOptionReadsAsDendroPyReadsIt) {
  for (const char* name :
       {"alrt", "bb", "ufboot", "abayes", "alrt_bb", "alrt_abayes", "abayes_ufboot", "alrt_abayes_ufboot"}) {
    SCOPED_TRACE(name);
    const auto expected = DendroPyEdges(name);
    ASSERT_EQ(expected.size(), 17u);
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewickFile(test::DataPath(std::string("newick/iqtree/") + name + ".treefile"),
                                          nullptr))
        << list.LastNewickError;
    ASSERT_EQ(list.Count(), 1);
    const TTreeData& tree = list[0];
    ASSERT_TRUE(tree.isBLen());
    const auto lengths = test::SplitLengths(list, 0);
    const int n = tree.NoOfOTUs();
    const auto clades = test::Clades(list, 0);
    const std::set<std::string> all = clades[static_cast<size_t>(tree.FindRoot())];
    std::map<std::string, std::pair<double, std::string>> supports;  // split -> (support, label)
    for (int v = n; v < 2 * n - 2; ++v) {
      const std::string& label = tree.GetInternalNodeLbl(v - n);
      if (label.empty() && tree.GetStats(v) == 0) continue;
      supports[test::SplitKey(clades[v], all, *all.begin())] = {tree.GetStats(v), label};
    }
    for (const auto& [key, edge] : expected) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(lengths.count(key));
      EXPECT_NEAR(lengths.at(key), edge.Length, 1e-9);
      if (key.find('|') == std::string::npos ||
          static_cast<int>(std::count(key.begin(), key.end(), '|')) == n - 2)
        continue;  // a taxon's branch carries no support
      ASSERT_TRUE(supports.count(key));
      const std::string firstPart = edge.Label[0] == '/' ? edge.Label.substr(1) : edge.Label;
      const double first = StrToFloat(firstPart.substr(0, firstPart.find('/')));
      EXPECT_DOUBLE_EQ(supports.at(key).first, first);
      // A label of several supports stays whole; a single number is the support alone.
      EXPECT_EQ(supports.at(key).second, edge.Label.find('/') == std::string::npos ? "" : edge.Label);
    }
  }
}

// Support value and label of every internal branch, by split.
std::map<std::string, std::pair<double, std::string>> BranchSupports(const TTreeList& list) {
  const TTreeData& tree = list[0];
  const int n = tree.NoOfOTUs();
  const auto clades = test::Clades(list, 0);
  const std::set<std::string> all = clades[static_cast<size_t>(tree.FindRoot())];
  std::map<std::string, std::pair<double, std::string>> out;
  for (int v = n; v < 2 * n - 2; ++v) {
    if (tree.GetInternalNodeLbl(v - n).empty()) continue;
    out[test::SplitKey(clades[v], all, *all.begin())] = {tree.GetStats(v), tree.GetInternalNodeLbl(v - n)};
  }
  return out;
}

// Written with support values, with or without node labels, every label of several supports comes out as
// IQ-TREE wrote it and reads back to the same supports: the second value is never left behind.
TEST(IqTreeSupport, SupportsJoinedInALabelWriteBackAsRead) {
  for (const char* name : {"alrt_bb", "alrt_abayes_ufboot", "abayes_ufboot"}) {
    for (const bool labels : {false, true}) {
      SCOPED_TRACE(std::string(name) + (labels ? " with labels" : ""));
      TTreeList list;
      ASSERT_TRUE(list.ImportFromNewickFile(
          test::DataPath(std::string("newick/iqtree/") + name + ".treefile"), nullptr));
      const auto read = BranchSupports(list);
      ASSERT_GE(read.size(), 5u);
      TNewickExportOptions o;
      o.WithStats = true;
      o.WithNodeLabels = labels;
      std::string text;
      list.OutputNewickTreeEx(0, o, 0, text);
      for (const auto& [split, support] : read)
        EXPECT_NE(text.find(")" + support.second + ":"), std::string::npos)
            << support.second << " in " << text;
      TTreeList again;
      ASSERT_TRUE(again.ImportFromNewick(text, nullptr)) << text;
      EXPECT_EQ(BranchSupports(again), read) << text;
    }
  }
}

TEST(IqTreeSupport, SupportLabelsThatAreNoNumbersStillFail) {
  for (const char* text : {"((A,B)95/x:0.1,C,D);", "((A,B)95/9a:0.1,C,D);", "((A,B)95/1e/3:0.1,C,D);"}) {
    TTreeList list;
    EXPECT_FALSE(list.ImportFromNewick(text, nullptr)) << text;
  }
  const struct {
    const char* Text;
    double Support;
    const char* Label;
    double MaxStats;
  } cases[] = {{"((A:1,B:2)95.5/100:0.1,C:3,D:4);", 95.5, "95.5/100", 100},
               {"((A:1,B:2)/0.998:0.1,C:3,D:4);", 0.998, "/0.998", 1},
               {"((A:1,B:2)80//97:0.1,C:3,D:4);", 80, "80//97", 0},
               // as the writer gives a kept label back: quoted, then the support
               {"((A:1,B:2)'95.5/100'95.5:0.1,C:3,D:4);", 95.5, "95.5/100", 100}};
  for (const auto& c : cases) {
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewick(c.Text, nullptr)) << c.Text;
    EXPECT_DOUBLE_EQ(list[0].GetStats(4), c.Support) << c.Text;
    EXPECT_EQ(list[0].GetInternalNodeLbl(0), c.Label) << c.Text;
    EXPECT_DOUBLE_EQ(list.MaxStats, c.MaxStats) << c.Text;
  }
}

}  // namespace
}  // namespace kest
