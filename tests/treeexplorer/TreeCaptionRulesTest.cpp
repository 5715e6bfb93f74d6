/*
 * Pins down the exact texts shown around a tree, from window list entries to status lines, and the
 * choice of caption templates, menu entries and group or picture files. The text rules take plain
 * values or a struct of facts, so the tests need no window and mostly compare whole strings,
 * blanks included. Where several facts hold at once, the cases fix which one wins. The status line
 * test keeps changing the same structs, so its steps depend on their order. The last test works on
 * real files in temporary folders, and there too the order of creating files matters.
 */
#include "treeexplorer/TreeCaptionRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/TreePack.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

TEST(TreeCaptionRules, WindowListEntriesAndAnalysisTypes) {
  const struct {
    bool Analysis;
    TDistTreeDlgOption Op;
    // With an analysis, Seqs is the count in the caption, so 1200 wins over 5 shown taxa. If it is
    // 0, or there is no analysis, the caption falls back to Shown.
    int Seqs, Shown;
    const char* Tray;
    // The type name depends on the option alone, so it appears even in the rows without an
    // analysis. An option may have a caption suffix but no type name, which then is empty.
    const char* Type;
  } cases[] = {
      {true, dtdoNJTree, 1200, 5, "Tree Explorer (1,200 taxa) - NJ Tree", "Neighbor Joining"},
      {true, dtdoMPInferAncSeq, 8, 8, "Tree Explorer (8 taxa) - MP Ancestral Seqs",
       "Infer Ancestral Sequences with (MP)"},
      {true, dtdoMPPredictLivingSeq, 8, 8, "Tree Explorer (8 taxa) - MP Living Seqs", ""},
      {true, dtdoRizIvozLS, 0, 9, "Tree Explorer (9 taxa) - Rizivoz Least Squares", ""},
      {true, dtdoMLComputeUserTreeBLens, 12, 12, "Tree Explorer (12 taxa) - ML Branch Lengths",
       "Analyze User Tree by Maximum Likelihood"},
      {true, dtdoZEZI, 6, 6, "Tree Explorer (6 taxa)", "Bayesian Evolutionary-Aware Method"},
      {false, dtdoNJTree, 0, 31, "Tree Explorer (31 taxa)", "Neighbor Joining"},
      {false, dtdoNJTree, 0, 0, "Tree Explorer (0 taxa)", "Neighbor Joining"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tray);
    EXPECT_EQ(TrayCaption(c.Analysis, c.Op, c.Seqs, c.Shown), c.Tray);
    EXPECT_EQ(AnalysisTypeName(c.Op), c.Type);
  }
}

// Together the cases fix the order strict clocks main, strict clocks local, RizIvoz local, RizIvoz
// main. Main comes before local in the first pair but after it in the second, so the tests cannot
// be reordered by analogy. A flag outside these four counts as none.
TEST(TreeCaptionRules, QuarvestTypeTakesTheFirstFlagThatHolds) {
  EXPECT_EQ(QuarvestTypeStr(0), "tttNone");
  EXPECT_EQ(QuarvestTypeStr(vfRizIvozMain), "tttRizivozMain");
  EXPECT_EQ(QuarvestTypeStr(vfRizIvozMain | vfRizIvozLocal), "tttRizivozLocal");
  EXPECT_EQ(QuarvestTypeStr(vfRizIvozMain | vfStrictClocksMain | vfStrictClocksLocal), "tttStrictClocksMain");
  EXPECT_EQ(QuarvestTypeStr(vfStrictClocksLocal | vfRizIvozLocal), "tttStrictClocksLocal");
  EXPECT_EQ(QuarvestTypeStr(vfCustomVaduzaze), "tttNone");
}

TEST(TreeCaptionRules, CaptionTemplateByBoxAndAnalysis) {
  const auto pack = [](std::initializer_list<TTreeType> codes) {
    auto p = std::make_unique<TTreePack>();
    for (TTreeType t : codes) p->AddType(t);
    return p;
  };
  // These variables own the packs, while the table below holds plain pointers from get(), so they
  // must live until the loop has ended.
  const auto ml = pack({ttML, ttInferTree}), mp = pack({ttMP, ttInferTree}), nj = pack({ttNJ});
  const auto anc = pack({ttMP, ttAncState}), clockUser = pack({ttML, ttUserTree, ttClock}),
             clockTest = pack({ttML, ttClockTest});
  const struct {
    const char* Name;
    // The first number is the box kind, where 4 and 2 settle the template before the tree type
    // counts: the same ML pack gives three other templates further down. The pack may be null
    // where other facts decide, as for IQ-TREE results and gene duplications.
    TCaptionTemplateFacts F;
    const char* Template;
  } cases[] = {
      {"little-bootstrap box", {4, true, false, false, ctUnknown, dtdoMLTree, ml.get()}, "lbs_vaduzaze.htm"},
      {"vaduzaze box over ML", {2, true, false, false, ctUnknown, dtdoMLTree, ml.get()}, "Rizivoz.htm"},
      {"subsampling", {0, true, true, false, ctUnknown, dtdoLbsInference, nj.get()}, "ML_tree.htm"},
      {"IQ-TREE results", {0, false, false, true, ctUnknown, dtdoPairwiseDist, nullptr}, "IQTree.htm"},
      {"local clock", {0, true, false, false, ctLocal, dtdoRizIvozML, ml.get()}, "Rizivoz.htm"},
      {"ZEZI", {0, true, false, false, ctUnknown, dtdoZEZI, ml.get()}, "ZEZI.htm"},
      {"ancestors",
       {0, true, false, false, ctUnknown, dtdoMPInferAncSeq, anc.get()},
       "Infer_ancestral_sequences.htm"},
      {"clock user tree",
       {0, true, false, false, ctUnknown, dtdoMLComputeUserTreeBLens, clockUser.get()},
       "ML_tree.htm"},
      {"clock test",
       {0, true, false, false, ctUnknown, dtdoMLClockTest, clockTest.get()},
       "Molecular_clock.htm"},
      {"MP", {0, true, false, false, ctUnknown, dtdoMPTree, mp.get()}, "MP_tree.htm"},
      {"ML", {0, true, false, false, ctUnknown, dtdoMLTree, ml.get()}, "ML_tree.htm"},
      {"NJ", {0, true, false, false, ctUnknown, dtdoNJTree, nj.get()}, "Default_tree.htm"},
      {"gene duplications",
       {0, true, false, false, ctUnknown, dtdoGeneDupInference, nullptr},
       "Gene_duplication.htm"},
  };
  // More specific facts go before the general type: a pack with both ML and the clock test gives
  // Molecular_clock.htm, not ML_tree.htm, and subsampling gives ML_tree.htm even over an NJ pack.
  for (const auto& c : cases) EXPECT_EQ(TreeCaptionTemplate(c.F), c.Template) << c.Name;
}

// For value positions, 1 is above, 2 below and 0 beside the branches. If either leading flag is
// false, there is no sentence.
TEST(TreeCaptionRules, PositionAndAncestralStateSentences) {
  EXPECT_EQ(ValuePositionCaption(true, true, 1), "above the branches");
  EXPECT_EQ(ValuePositionCaption(true, true, 2), "below the branches");
  EXPECT_EQ(ValuePositionCaption(true, true, 0), "next to the branches");
  EXPECT_EQ(ValuePositionCaption(false, true, 1), "") << "radiation and circle styles say nothing";
  EXPECT_EQ(ValuePositionCaption(true, false, 1), "");
  EXPECT_EQ(AncStateCaption(true, true, true, false, asmMostProbable, false),
            "For each node only the most probable state is shown.");
  // The leading blanks belong to the text: two in this case, but one in the show-all case below.
  EXPECT_EQ(AncStateCaption(true, true, true, false, asmExtended, true),
            "  Ambiguous states are shown using extended IUPAC codes.");
  // The fourth argument overrides the display mode, so even asmShowAll yields the single-state
  // sentence.
  EXPECT_EQ(AncStateCaption(true, true, true, true, asmShowAll, false),
            "For each node only the most probable state is shown.");
  EXPECT_EQ(AncStateCaption(true, true, false, false, asmShowAll, true),
            " Ambiguous states are shown using extended IUPAC codes.");
  EXPECT_EQ(AncStateCaption(true, true, false, false, asmShowAll, false), "");
  EXPECT_EQ(AncStateCaption(true, true, false, false, asmHideAmbiguous, false),
            "Ambiguous states are not shown.");
  // The third argument chooses the wording: true says "most probable", false "most parsimonious",
  // although the mode is asmMostProbable in both.
  EXPECT_EQ(AncStateCaption(true, true, false, true, asmMostProbable, false),
            "For each node only the most parsimonious state is shown.");
  EXPECT_EQ(AncStateCaption(false, true, true, false, asmMostProbable, false), "");
}

TEST(TreeCaptionRules, StatusLines) {
  TTreeStatusFacts pane;
  pane.EditorPane = true;
  // Both flags are set to show that the editor pane is tested before the bootstrap tab, which
  // alone would give an empty line.
  pane.BootstrapTab = true;
  EXPECT_EQ(TreeStatusLine(pane), "Displaying Tree to Root");
  TTreeStatusFacts boot;
  boot.BootstrapTab = true;
  boot.HasValue = true;
  boot.ValueName = "LogL";
  boot.Value = "-12.00";
  EXPECT_EQ(TreeStatusLine(boot), "") << "the bootstrap tab shows nothing";

  TTreeStatusFacts ml;
  ml.HasAnalyzer = true;
  ml.ValueName = "LogL";
  ml.Value = "-1234.56";
  ml.BranchLengths = true;
  ml.SBLFull = "1.00000000";
  EXPECT_EQ(TreeStatusLine(ml), "LogL = -1234.56") << "no SBL beside a likelihood";
  // The original tree's line takes its likelihood from LogL, not from Value, which still holds
  // -1234.56.
  ml.VaduzazeWindow = true;
  ml.LogL = "-1200.00";
  EXPECT_EQ(TreeStatusLine(ml), "Original Tree (LogL = -1200.00)");
  // Subsampling switches the same line from LogL to the short SBL text, though LogL is still
  // filled in.
  ml.Subsampling = true;
  ml.SBL = "3.50";
  EXPECT_EQ(TreeStatusLine(ml), "Original Tree (SBL = 3.50)");

  TTreeStatusFacts freq;
  freq.HasFreq = true;
  freq.Freq = "12";
  freq.TotalFreq = "500";
  freq.FreqWholeNumbers = true;
  freq.BranchLengths = true;
  freq.SBLFull = "0.12345678";
  EXPECT_EQ(TreeStatusLine(freq), "Freq = 12/ 500; SBL = 0.12345678");
  // Without whole numbers the frequency stands alone, and the total of 500 is left out.
  freq.FreqWholeNumbers = false;
  freq.Freq = "12.50";
  EXPECT_EQ(TreeStatusLine(freq), "Freq = 12.50; SBL = 0.12345678");
  // Parsimony removes the SBL part, even with branch lengths present.
  freq.HasParsimony = true;
  EXPECT_EQ(TreeStatusLine(freq), "Freq = 12.50");

  TTreeStatusFacts times;
  times.HeightsBox = true;
  times.RizIvozLocal = true;
  times.HasValue = true;
  times.ValueName = "Rate";
  times.Value = "1.00";
  EXPECT_EQ(TreeStatusLine(times), " Rate = 1.00") << "the leading \";\" goes, the blank after it stays";
  // With a clock part in front, the separator is no longer leading and so stays in the line.
  times.ShowsDivergenceTimes = true;
  times.StrictClock = true;
  EXPECT_EQ(TreeStatusLine(times), "Vaduzaze (Strict Clock) ; Rate = 1.00");
  times.StrictClock = false;
  times.HasCalibratedNodes = true;
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the line open.
  EXPECT_EQ(TreeStatusLine(times).rfind("Vaduzaze (Exact Times) ", 0), 0u);
  // Values are rounded to the given decimals and not grouped by thousands, unlike the taxon counts
  // in the window list.
  EXPECT_EQ(FormatTreeValue(-1234.5678, 2), "-1234.57");
  EXPECT_EQ(FormatTreeValue(500, 0), "500");
}

TEST(TreeCaptionRules, IQTreeMenuLeavesOutTheInferredTreeWhenOnlyOneTreeFileIsThere) {
  const std::vector<std::string> items = {"Inferred ML Tree", "Consensus Tree", "Log File"};
  EXPECT_EQ(IQTreeMenuCaptions(items, 2), items);
  EXPECT_EQ(IQTreeMenuCaptions(items, 1), (std::vector<std::string>{"Consensus Tree", "Log File"}));
  // Only a count of exactly one drops the first entry; with no tree files the menu stays whole.
  EXPECT_EQ(IQTreeMenuCaptions(items, 0), items);
  EXPECT_TRUE(IQTreeMenuCaptions({}, 2).empty());
}

TEST(TreeCaptionRules, GroupFilesAndTaxonPicturesStayInTheirFolders) {
  EXPECT_EQ(GroupAttribFile("/p", "Primates").string(), "/p/Group/Primates.dat");
  const fs::path escaped = GroupAttribFile("/p", "../x");
  // Only the folder is checked here. Had the name been joined as given, the parent would be
  // "/p/Group/.." and the comparison would fail.
  EXPECT_EQ(escaped.parent_path().string(), "/p/Group");

  const fs::path dir = test::MakeTempDir("pictures");
  const fs::path outside = test::MakeTempDir("outside");
  // Pan has both formats, so its row shows that the bitmap is preferred to the JPEG.
  for (const char* f : {"Homo_sapiens.bmp", "Pan.bmp", "Pan.jpg", "Gorilla.jpg", "Node7.bmp"})
    std::ofstream(dir / f) << "x";
  std::ofstream(outside / "x.bmp") << "x";
  std::ofstream(outside / "Linked.bmp") << "x";
  // The link's target exists, so the empty result for "Linked" cannot come from a dangling link: a
  // picture leading out of the folder is refused.
  fs::create_symlink(outside / "Linked.bmp", dir / "Linked.bmp");
  const struct {
    const char* Name;
    const char* Found;
  } cases[] = {{"Homo sapiens", "Homo_sapiens.bmp"},
               {"Pan", "Pan.bmp"},
               {"Gorilla", "Gorilla.jpg"},
               {"Node7", "Node7.bmp"},
               {"Pongo", ""},
               {"../outside/x", ""},
               {"..", ""},
               {"Linked", ""},
               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path p = FindTaxonPicture(dir, c.Name);
    EXPECT_EQ(p.empty() ? std::string() : p.filename().string(), c.Found);
  }
  // Written only after the table has run, because its first row expects the underscore file. Once
  // both exist, the name spelled with the blank wins.
  std::ofstream(dir / "Homo sapiens.bmp") << "x";
  EXPECT_EQ(FindTaxonPicture(dir, "Homo sapiens").filename().string(), "Homo sapiens.bmp");
}

}  // namespace
}  // namespace kest
