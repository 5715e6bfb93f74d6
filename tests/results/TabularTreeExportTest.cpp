/*
 * Exports a small rooted tree as tab-delimited text and compares it line by line with the expected
 * columns. FourTaxa builds the tree and its list, with supports and standard errors on request,
 * and Joined turns exported lines into one string. The tests then cover the layout without
 * supports, and the layout with support columns and a label column widened by a long name. The
 * list has to outlive the exporter that is made from it.
 */
#include "results/TabularTreeExport.h"

#include <gtest/gtest.h>

#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// ((t1,t2),(t3,t4)) rooted: node 4 = (0,1), node 5 = (2,3), root 6 = (4,5).
std::unique_ptr<TTreeList> FourTaxa(const std::vector<std::string>& names, bool stats, bool se,
                                    double maxStats) {
  // SetNode counts interior nodes from 0, so index 0 is node 4, after the four tips; SetBLen,
  // SetStats and SetSE take the node number itself.
  auto tree = std::make_unique<TTreeData>(4, true, se, stats);
  tree->SetNode(0, 0, 1);
  tree->SetNode(1, 2, 3);
  tree->SetNode(2, 4, 5);
  // Six lengths for nodes 0 to 5. The root, node 6, gets none and is exported as 0.000000.
  const double lengths[] = {0.1, 0.2, 0.3, 0.4, 0.05, 0.06};
  for (int j = 0; j < 6; ++j) tree->SetBLen(j, lengths[j]);
  if (stats) {
    tree->SetStats(4, 45);
    tree->SetStats(5, 30);
  }
  if (se) {
    tree->SetSE(4, 1.5);
    tree->SetSE(5, 2.25);
  }
  auto list = std::make_unique<TTreeList>();
  list->Add(std::move(tree));
  for (const auto& n : names) list->OTUNames.Add(n);
  list->isRooted = true;
  list->SetMaxStats(maxStats);
  return list;
}

std::string Joined(const TStringList& lines) {
  std::string s;
  for (int i = 0; i < lines.Count(); ++i) s += lines[i] + "\n";
  return s;
}

TEST(TabularTreeExport, StructureAndLengthsWithoutSupports) {
  // Supports are present in the tree, yet a maximum of 0 must keep their columns out.
  auto list = FourTaxa({"alpha", "beta", "gamma", "delta"}, true, false, 0);
  TTabularTreeExport e(*list);
  // MaxStats 0: the four structural columns and BLen only; NodeIds are 1-based, tips have no descendants.
  EXPECT_EQ(Joined(*e.Export(0, true)),
            "NodeLabel      \tNodeId\t  Des1\t  Des2\t            BLen\t\n"
            "alpha          \t     1\t     -\t     -\t        0.100000\t\n"
            "beta           \t     2\t     -\t     -\t        0.200000\t\n"
            "gamma          \t     3\t     -\t     -\t        0.300000\t\n"
            "delta          \t     4\t     -\t     -\t        0.400000\t\n"
            "-              \t     5\t     1\t     2\t        0.050000\t\n"
            "-              \t     6\t     3\t     4\t        0.060000\t\n"
            "-              \t     7\t     5\t     6\t        0.000000\t\n");
  // Without lengths the BLen column goes too. The 43 characters are the whole heading line, its
  // line break and the first name.
  EXPECT_EQ(Joined(*e.Export(0, false)).substr(0, 43), "NodeLabel      \tNodeId\t  Des1\t  Des2\t\nalpha");
}

TEST(TabularTreeExport, SupportColumnsAndLabelWidth) {
  const std::string twenty = "Abcdefghij_klmnopqrs";  // 20 characters: width 23
  ASSERT_EQ(twenty.size(), 20u);
  // The maximum of 50 turns the supports into percentages: 45 becomes 90 and 30 becomes 60. The
  // standard errors are written unscaled.
  auto list = FourTaxa({twenty, "b", "c", "d"}, true, true, 50);
  // The labels belong to nodes 4, 5 and 6 in turn; the empty one is shown as a dash.
  list->GetItems(0)->GetInternalNodeLbls() = {"left", "", "root"};
  TTabularTreeExport e(*list);
  const auto lines = e.Export(0, true);
  ASSERT_EQ(lines->Count(), 8);
  EXPECT_EQ((*lines)[0],
            std::string("NodeLabel") + std::string(14, ' ') +
                "\tNodeId\t  Des1\t  Des2\t            BLen\t         Med BCL\t     SE(Med BCL)\t");
  EXPECT_EQ((*lines)[1],
            twenty + "   \t     1\t     -\t     -\t        0.100000\t               -\t               -\t");
  EXPECT_EQ((*lines)[5],
            "left" + std::string(19, ' ') +
                "\t     5\t     1\t     2\t        0.050000\t       90.000000\t        1.500000\t");
  EXPECT_EQ((*lines)[6],
            "-" + std::string(22, ' ') +
                "\t     6\t     3\t     4\t        0.060000\t       60.000000\t        2.250000\t");
  EXPECT_EQ((*lines)[7].substr(0, 23), "root" + std::string(19, ' '));
  // The list holds one tree, so index 1 is past its end.
  EXPECT_THROW(e.Export(1, true), std::exception);
}

}  // namespace
}  // namespace kest
