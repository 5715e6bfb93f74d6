/*
 * Checks what tree lists write to Newick files and how simple tree nodes behave. The export tests
 * compare file contents byte by byte, including the branch length sums written beside the trees
 * while an analysis scope is alive, and make sure that failed exports leave old files alone. The
 * node tests cover defaults, cluster strings, the binary record and copying between arrays. Each
 * export test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/BinaryStream.h"
#include "core/StringList.h"
#include "support/TestSupport.h"
#include "tree/PatristicDistances.h"
#include "tree/SimpleTreeNode.h"
#include "tree/TreeExportSblMode.h"
#include "tree/TreeList.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

using test::ReadNewick;

// A tree whose node pairs leave no root: no writer can export it.
void AddRootlessTree(TTreeList& list) {
  for (const char* name : {"A", "B", "C"}) list.OTUNames.Add(name);
  auto cycle = std::make_unique<TTreeData>(3, true, false, false);
  // With three taxa, the internal nodes are numbered 3 and 4. Node 3 gets child 4 and node 4 gets
  // child 3, so each has a parent and neither can be the root.
  cycle->SetNode(0, 4, 0);
  cycle->SetNode(1, 3, 1);
  list.Add(std::move(cycle));
}

TEST(NewickFiles, TreesAndHeaderAreWritten) {
  const auto dir = test::MakeTempDir("export");
  auto list = ReadNewick("((A:1,B:2):3,(C:4,D:5):6);((A:1,C:2):3,(B:4,D:5):6);");
  ASSERT_TRUE(list->ExportToNewickFile(1, dir / "one.nwk", "#KESTTree=x", 0, false, true));
  // Tree indexes start at 0, so index 1 is the second tree. Whole lengths are written with one
  // decimal.
  EXPECT_EQ(test::ReadFileBytes(dir / "one.nwk"), "#KESTTree=x\n((A:1.0,C:2.0):3.0,(B:4.0,D:5.0):6.0);\n");
  ASSERT_TRUE(list->ExportTreesToNewickFile(dir / "all.nwk", true, 0, 0, false));
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewickFile(dir / "all.nwk", nullptr));
  EXPECT_EQ(back.GetCount(), 2);
  EXPECT_TRUE(list->SblFileName.empty());
  // The export does not create a missing folder; it reports failure.
  EXPECT_FALSE(list->ExportToNewickFile(0, dir / "missing" / "x.nwk", "", 0, false, true));
}

TEST(NewickFiles, BranchLengthSumsGoToASiblingOnlyWhileTheAnalysisRuns) {
  const auto dir = test::MakeTempDir("sbl");
  auto list = ReadNewick("((A:1,B:2):3,(C:4,D:5):6);((A:1000,C:2):3,(B:4,D:5):6);");
  {
    TTreeExportSblModeScope analysis;
    ASSERT_TRUE(list->ExportTreesToNewickFile(dir / "trees.nwk", true, 0, 0, false));
    EXPECT_EQ(list->SblFileName, dir / "trees.txt");
    // The sums are 1+2+3+4+5+6 = 21 and 1000+2+3+4+5+6 = 1020, one line per tree, with twelve
    // decimals and a comma between thousands.
    EXPECT_EQ(test::ReadFileBytes(dir / "trees.txt"), "21.000000000000\n1,020.000000000000\n");

    // Only the first trees when asked; a second export replaces its own earlier sums.
    ASSERT_TRUE(list->ExportTreesToNewickFile(dir / "trees.nwk", true, 1, 0, false));
    EXPECT_EQ(test::ReadFileBytes(dir / "trees.txt"), "21.000000000000\n");

    // An unrelated file of that name stays untouched.
    test::WriteFileBytes(dir / "notes.txt", "my notes\n");
    ASSERT_TRUE(list->ExportTreesToNewickFile(dir / "notes.nwk", true, 0, 0, false));
    EXPECT_EQ(test::ReadFileBytes(dir / "notes.txt"), "my notes\n");
    // The sums move to a numbered name, and SblFileName tells where they went.
    EXPECT_EQ(list->SblFileName, dir / "notes_2.txt");

    // Other names get ".txt" appended; a tree that cannot be written is a failure.
    ASSERT_TRUE(list->ExportTreesToNewickFile(dir / "trees.tre", true, 0, 0, false));
    // Only ".nwk" gives way to ".txt"; with ".tre" the old ending stays in the name.
    EXPECT_EQ(list->SblFileName, dir / "trees.tre.txt");
    TTreeList broken;
    AddRootlessTree(broken);
    EXPECT_FALSE(broken.ExportTreesToNewickFile(dir / "broken.nwk", true, 0, 0, false));
  }
  EXPECT_FALSE(TreeExportSblMode());
  // The earlier sums file is deleted first, so finding none afterwards proves that an export
  // outside the scope writes no sums.
  std::filesystem::remove(dir / "trees.txt");
  ASSERT_TRUE(list->ExportTreesToNewickFile(dir / "trees.nwk", true, 0, 0, false));
  EXPECT_FALSE(std::filesystem::exists(dir / "trees.txt"));
}

// Saving over a file the user chose replaces it whole, so a save cut short leaves the old file; an export
// that fails leaves it untouched.
TEST(NewickFiles, ExportsReplaceTheOldFileWhole) {
  const auto dir = test::MakeTempDir("replace");
  auto list = ReadNewick("((A:1,B:2):3,(C:4,D:5):6);((A:1,C:2):3,(B:4,D:5):6);");
  // Each writer runs inside ReplacedWhole, after the old file is in place. A failing ASSERT there
  // leaves just the lambda, and the test goes on.
  const std::vector<std::pair<std::string, std::function<void()>>> writers = {
      {"one tree",
       [&] { ASSERT_TRUE(list->ExportToNewickFile(0, dir / "one tree.nwk", "", 0, false, true)); }},
      {"all trees",
       [&] { ASSERT_TRUE(list->ExportTreesToNewickFile(dir / "all trées.nwk", true, 0, 0, false)); }},
      {"string list",
       [&] {
         TStringList lines;
         lines.Add("a");
         lines.Add("b");
         lines.SaveToFile((dir / "lines").string(), "\n");
       }},
  };
  // Same order as the writers: entry i must name the file that writer i saves, or ReplacedWhole
  // would watch the wrong one.
  const std::vector<std::string> names = {"one tree.nwk", "all trées.nwk", "lines"};
  for (size_t i = 0; i < writers.size(); ++i)
    EXPECT_EQ(test::ReplacedWhole(dir / names[i], writers[i].second), "") << writers[i].first;
  EXPECT_EQ(test::ReadFileBytes(dir / "lines"), "a\nb\n");

  TTreeList broken;
  AddRootlessTree(broken);
  // Both exports below fail on the rootless tree, and the old content must survive each of them.
  test::WriteFileBytes(dir / "kept.nwk", "(A,B);\n");
  EXPECT_FALSE(broken.ExportTreesToNewickFile(dir / "kept.nwk", true, 0, 0, false));
  EXPECT_FALSE(broken.ExportToNewickFile(0, dir / "kept.nwk", "", 0, false, true));
  EXPECT_EQ(test::ReadFileBytes(dir / "kept.nwk"), "(A,B);\n");
}

TEST(SimpleNodes, NamesLeavesAndClusters) {
  TSimpleTreeNode n;
  EXPECT_EQ(n.Size, -1);
  EXPECT_EQ(n.Tag1, -1);
  n.SetName("Homo_Sapiens 2");
  // SetName lowercases the name but keeps the underscore and the space.
  EXPECT_EQ(n.Name, "homo_sapiens 2");

  TSimpleTreeNode a, b, cherry;
  a.IsOTU = b.IsOTU = true;
  a.NodeIndex = 3;
  b.NodeIndex = 5;
  cherry.Des1 = &a;
  cherry.Des2 = &b;
  EXPECT_TRUE(cherry.IsCherry());
  EXPECT_FALSE(a.IsCherry());
  EXPECT_EQ(TSimpleTreeNode::GetLeafIndices(&cherry), (std::vector<int32_t>{3, 5}));
  // The list holds leaves below a node, so a leaf asked about itself gives nothing.
  EXPECT_TRUE(TSimpleTreeNode::GetLeafIndices(&a).empty());

  // One flag per taxon: members 1 and 3 of three give "101", and the complement flips each digit.
  cherry.Members = {true, false, true};
  cherry.SetClusterStrings();
  EXPECT_EQ(cherry.InternalLabel, "101");
  EXPECT_EQ(cherry.ComplementLabel, "010");
  cherry.Labels.Add("x");
  // Adding the same label again is ignored, hence the count of 1.
  cherry.Labels.Add("x");
  EXPECT_EQ(cherry.Labels.Count(), 1);
}

TEST(SimpleNodes, StreamRecordIs39Bytes) {
  TSimpleTreeNode n;
  n.NodeIndex = 7;
  n.IsOTU = true;
  n.Flag3 = true;
  n.Stats = 95;
  n.MeanBcl = 0.5;
  n.Value3 = -1;
  n.SE = 0.25;
  std::stringstream s;
  TBinaryWriter w(s);
  n.WriteToStream(w);
  // Pins the record's size: adding, dropping or widening a written field fails here before
  // anything is read back.
  ASSERT_EQ(s.str().size(), 39u);
  TBinaryReader r(s);
  TSimpleTreeNode back;
  back.ReadFromStream(r, 1);
  EXPECT_EQ(back.NodeIndex, 7);
  EXPECT_TRUE(back.IsOTU);
  // Left unset between flags that are set, so a flag read from the wrong place would show up.
  EXPECT_FALSE(back.IsOutgroup);
  EXPECT_TRUE(back.Flag3);
  EXPECT_DOUBLE_EQ(back.MeanBcl, 0.5);
  EXPECT_DOUBLE_EQ(back.SE, 0.25);
}

TEST(SimpleNodes, CopyLinksToTheDestinationAndLeavesOtherFields) {
  auto make = [] {
    TSimpleTreeNodeArray a;
    for (int i = 0; i < 3; ++i) {
      a.push_back(std::make_unique<TSimpleTreeNode>());
      a.back()->NodeIndex = i;
    }
    return a;
  };
  TSimpleTreeNodeArray src = make(), dst = make();
  src[0]->IsOTU = src[1]->IsOTU = true;
  src[2]->Des1 = src[0].get();
  src[2]->Des2 = src[1].get();
  src[0]->Ancestor = src[1]->Ancestor = src[2].get();
  src[0]->SetName("Abc");
  src[0]->Stats = 88;
  src[0]->BLen = 1.5;
  src[0]->SetHasPatristicDistances(true);
  src[0]->PatristicDistances->Entries.push_back({0, 1, "x", 2.0});
  // These values are set beforehand so that the checks can tell a field left alone from one
  // copied.
  dst[0]->BLen = 9;
  dst[0]->IsOutgroup = true;
  dst[0]->Sequence = "ACGT";
  CopySimpleTreeNodes(src, dst);
  // Links are translated by position: the source's node 2 points to its node 0, so the copy points
  // to the destination's node 0. A pointer into the source would dangle once that array is gone.
  EXPECT_EQ(dst[2]->Des1, dst[0].get());
  EXPECT_EQ(dst[0]->Ancestor, dst[2].get());
  EXPECT_EQ(dst[0]->Name, "abc");
  EXPECT_DOUBLE_EQ(dst[0]->Stats, 88);
  // The source holds 1.5 here; the destination's 9 shows that BLen is not copied.
  EXPECT_DOUBLE_EQ(dst[0]->BLen, 9);
  EXPECT_TRUE(dst[0]->IsOutgroup);
  EXPECT_EQ(dst[0]->Sequence, "ACGT");
  ASSERT_TRUE(dst[0]->HasPatristicDistances());
  EXPECT_EQ(dst[0]->PatristicDistances->Entries[0].Name, "x");
}

}  // namespace
}  // namespace kest
