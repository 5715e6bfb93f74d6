// Option layouts while the user edits them, with remembered values and the machine's facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LayoutTestSupport.h"
#include "core/GeneticCodeTables.h"
#include "support/TestSupport.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace option_layout_edit_test {

using test::TLayoutData;
using test::TLayoutMachine;

using test::Choose;

// Tells whether a row is on display. A row can exist and still be hidden, in which case FindRow()
// finds it, so the search goes through the shown names.
bool Shown(const TAnalysisPrefModel& model, const std::string& name) {
  const auto names = test::ShownNames(model);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Returns an empty list both for a row that isn't there and for one that isn't a pick list, since
// dynamic_cast gives null in either case. Callers can therefore loop over the result without a
// check.
std::vector<std::string> ItemsOf(const TAnalysisPrefModel& model, const std::string& name) {
  const auto* row = dynamic_cast<const TPickListAnalysisSetting*>(model.FindRow(name));
  return row ? row->PickList() : std::vector<std::string>{};
}

// What one row must look like after the edits. Row and Shown are compared in every case; a field
// left at null or -1 is skipped. {"Gamma Parameter", false} thus asks only that the row is hidden,
// while an ItemCount of 0 would be a real demand for an empty list.
struct TExpect {
  const char* Row;
  bool Shown;
  const char* Value = nullptr;      // shown value, when given
  const char* HasItem = nullptr;    // an item the row's list must hold
  const char* LacksItem = nullptr;  // an item it must not hold
  int ItemCount = -1;               // the number of items, when given
  const char* PickListName = nullptr;
};

// One scripted session: the data kind, the subsampling switch and the operation fix the starting
// layout, then Edits are pairs of row and item chosen from top to bottom. An empty Edits checks
// the layout as it opens.
struct TEditCase {
  const char* Label;
  TLayoutData Data;
  bool Subsampling;
  TDistTreeDlgOption Op;
  std::vector<std::pair<const char*, const char*>> Edits;
  std::vector<TExpect> Expect;
};

// Several cases come in pairs that make a choice and then take it back, because a row that was
// switched off has to return in the right state. After branch-and-bound, for example, going on to
// SPR must bring the search level back as 1 and the initial trees as 10.
TEST(OptionLayoutEdits, ScriptedEditsSwitchRows) {
  const TEditCase cases[] = {
      {"coding distances by syn-nonsynonymous methods",
       test::ldCoding,
       false,
       dtdoPairwiseDist,
       {{"Substitutions Type", "Syn-Nonsynonymous"}},
       {{"Model/Method", true, "Nei-Gojobori method (Jukes-Cantor)",
         "Modified Comeron method (Kimura 2-para)", "Maximum Composite Likelihood", 8,
         "DistSynNonsynPickList"},
        {"Genetic Code Table", true, "Standard"},
        {"Gamma Parameter", false},
        {"Rates among Sites", true, "Uniform Rates", nullptr, "Gamma Distributed (G)", 1},
        {"Fixed Transition/Transversion Ratio", false},
        {"Select Codon Positions", false}}},
      {"modified Nei-Gojobori shows the fixed ratio",
       test::ldCoding,
       false,
       dtdoPairwiseDist,
       {{"Substitutions Type", "Syn-Nonsynonymous"},
        {"Model/Method", "Modified Nei-Gojobori method (Jukes-Cantor)"}},
       {{"Fixed Transition/Transversion Ratio", true, "2.00"}}},
      {"another method hides the fixed ratio again",
       test::ldCoding,
       false,
       dtdoPairwiseDist,
       {{"Substitutions Type", "Syn-Nonsynonymous"},
        {"Model/Method", "Modified Nei-Gojobori method (Jukes-Cantor)"},
        {"Model/Method", "Li-Wu-Luo method (Kimura 2-para)"}},
       {{"Fixed Transition/Transversion Ratio", false}}},
      {"parsimony branch-and-bound hides level and initial trees",
       test::ldNucleotide,
       false,
       dtdoMPTree,
       {{"MP Search Method", "Max-mini Branch-&-bound"}},
       {{"MP Search level", false},
        {"No. of Initial Trees (random addition)", false},
        {"Max No. of Trees to Retain", true, "100"}}},
      {"parsimony SPR restores them",
       test::ldNucleotide,
       false,
       dtdoMPTree,
       {{"MP Search Method", "Max-mini Branch-&-bound"},
        {"MP Search Method", "Subtree-Pruning-Regrafting (SPR)"}},
       {{"MP Search level", true, "1"}, {"No. of Initial Trees (random addition)", true, "10"}}},
      {"UPGMA bootstrap shows replicates and threads",
       test::ldNucleotide,
       false,
       dtdoUPGMATree,
       {{"Test of Phylogeny", "Bootstrap method"}},
       {{"Bootstrap Replicates", true, "500"},
        {"Number of Threads", true, "8"},
        {"System Resource Usage", true}}},
      {"UPGMA back to none hides them",
       test::ldNucleotide,
       false,
       dtdoUPGMATree,
       {{"Test of Phylogeny", "Bootstrap method"}, {"Test of Phylogeny", "None"}},
       {{"Bootstrap Replicates", false}, {"Number of Threads", false}, {"System Resource Usage", false}}},
      {"little bootstraps show the subsample rows",
       test::ldNucleotide,
       true,
       dtdoMLTree,
       {{"Test of Phylogeny", "Little Bootstraps (fast)"}},
       {{"Bootstrap Replicates", false},
        {"Subsamples", true, "10"},
        {"Replicates/subsample", true, "20"},
        {"Subsample size (%)", true, "50.00"},
        {"Verify Result", true, "No (faster)"}}},
      {"adaptive bootstrap shows the threshold",
       test::ldNucleotide,
       false,
       dtdoMLTree,
       {{"Test of Phylogeny", "Adaptive Bootstrap (fast)"}},
       {{"Threshold", true, "5.00"}, {"Bootstrap Replicates", false}}},
      {"full model selection hides both thresholds",
       test::ldNucleotide,
       true,
       dtdoMLModelTest,
       {{"Approach", "Full (slow)"}},
       {{"BIC Threshold", false},
        {"AICc Threshold", false},
        {"Subsample size (%)", false},
        {"Verify Result", false}}},
      {"filtered model selection keeps them",
       test::ldNucleotide,
       true,
       dtdoMLModelTest,
       {{"Approach", "Full (slow)"}, {"Approach", "Filtered (medium)"}},
       {{"BIC Threshold", true, "5"}, {"AICc Threshold", true, "5"}}},
      {"composite-likelihood distances offer no analytical variance",
       test::ldNucleotide,
       false,
       dtdoPairwiseDist,
       {},
       {{"Variance Estimation Method", true, "None", "Bootstrap method", "Analytical method", 2,
         "StdErrBootPickList"}}},
      {"Kimura 2-parameter distances do",
       test::ldNucleotide,
       false,
       dtdoPairwiseDist,
       {{"Model/Method", "Kimura 2-parameter model"}},
       {{"Variance Estimation Method", true, "None", "Analytical method", nullptr, 3,
         "StdErrBootAnalPickList"},
        {"Substitutions to Include", true, nullptr, "R = s/v", nullptr, 4}}},
      {"Tajima-Nei leaves all substitutions only",
       test::ldNucleotide,
       false,
       dtdoPairwiseDist,
       {{"Model/Method", "Tajima-Nei model"}},
       {{"Substitutions to Include", true, "All", nullptr, nullptr, 1}}},
      {"partial deletion shows the coverage cutoff",
       test::ldNucleotide,
       false,
       dtdoNJTree,
       {{"Gaps/Missing Data", "Partial deletion"}},
       {{"Site Coverage Cutoff (%)", true, "95"}}},
      {"gamma rates show the gamma parameter",
       test::ldNucleotide,
       false,
       dtdoNJTree,
       {{"Model/Method", "Tamura-Nei model"}, {"Rates among Sites", "Gamma Distributed (G)"}},
       {{"Gamma Parameter", true, "1.00"}}},
      {"multiple initial trees show their count",
       test::ldNucleotide,
       false,
       dtdoMLTree,
       {{"Initial Tree for ML", "Make multiple initial trees automatically (Maximum Parsimony)"}},
       {{"No. of Initial Trees", true, "10"}}},
  };
  for (const TEditCase& c : cases) {
    TLayoutMachine machine(16, c.Data);
    // Set for false as well as true, and before the rows are built, since the flag isn't part of
    // the model.
    SetIsSubsamplingEnabled(c.Subsampling);
    TAnalysisPrefModel model;
    machine.Prepare(model, c.Op);
    model.BuildOptionRows();
    // Choosing Substitutions Type replaces the Model/Method list, so a later pair may depend on an
    // earlier one.
    for (const auto& [row, item] : c.Edits) Choose(model, row, item);
    for (const TExpect& e : c.Expect) {
      EXPECT_EQ(Shown(model, e.Row), e.Shown) << c.Label << ": " << e.Row;
      if (e.Value) EXPECT_EQ(model.GetRowValue(e.Row), e.Value) << c.Label << ": " << e.Row;
      // Read after all the edits, because an edit to one row can change the list of another:
      // Model/Method set to Kimura 2-parameter takes the variance list from two items to three.
      const auto items = ItemsOf(model, e.Row);
      auto holds = [&](const char* item) {
        return std::find(items.begin(), items.end(), item) != items.end();
      };
      if (e.HasItem) EXPECT_TRUE(holds(e.HasItem)) << c.Label << ": " << e.Row;
      if (e.LacksItem) EXPECT_FALSE(holds(e.LacksItem)) << c.Label << ": " << e.Row;
      if (e.ItemCount >= 0)
        EXPECT_EQ(static_cast<int>(items.size()), e.ItemCount) << c.Label << ": " << e.Row;
      if (e.PickListName) {
        const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(model.FindRow(e.Row));
        ASSERT_NE(pick, nullptr) << c.Label;
        EXPECT_EQ(pick->FPickListName, e.PickListName) << c.Label;
      }
    }
  }
}

// Follows three panels that belong to little-bootstraps rows: they appear together with the rows,
// one edited count travels from panel to row, and its panel goes away when the test of phylogeny
// is None again.
TEST(OptionLayoutEdits, LittleBootstrapPanelsFollowTheRows) {
  TLayoutMachine machine;
  SetIsSubsamplingEnabled(true);
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoMLTree);
  model.BuildOptionRows();
  EXPECT_FALSE(model.Panels[rpNumSamples].Visible);
  Choose(model, "Test of Phylogeny", "Little Bootstraps (fast)");
  for (TRowPanelKind p : {rpNumSamples, rpNumReplicates, rpPercentSites}) {
    EXPECT_TRUE(model.Panels[p].Visible) << p;
    // An assertion, because ShownRow becomes an index below: -1 cast to size_t would be far past
    // the end of FShownSettings.
    ASSERT_GE(model.Panels[p].ShownRow, 0);
    EXPECT_EQ(model.FShownSettings[static_cast<size_t>(model.Panels[p].ShownRow)]->Name(),
              model.Panels[p].Caption);
  }
  // "Adaptive" leaves the count to the analysis; "User-defined" shows the spin edit.
  EXPECT_TRUE(model.FindRow("Subsamples")->FIsAdaptive);
  model.OnSubsampleChoiceChanged(rpNumSamples, 1);
  EXPECT_FALSE(model.FindRow("Subsamples")->FIsAdaptive);
  EXPECT_TRUE(model.NumSamples.SpinVisible);
  model.NumSamples.Value = 7;
  // A value typed into the panel stays there until this call copies it to the row; without it the
  // row wouldn't hold 7.
  model.PanelValuesIntoRows();
  EXPECT_EQ(model.GetRowValue("Subsamples"), "7");
  Choose(model, "Test of Phylogeny", "None");
  EXPECT_FALSE(model.Panels[rpNumSamples].Visible);
}

// Values are remembered under the row's name and not per layout, so the replicates typed for
// neighbor joining turn up in maximum likelihood. RememberAllSettings() has to come before the
// next Prepare(), which sets the same model up for another operation.
TEST(OptionLayoutRemembered, ValuesCarryOverBetweenLayouts) {
  TLayoutMachine machine;
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoNJTree);
  model.BuildOptionRows();
  Choose(model, "Test of Phylogeny", "Bootstrap method");
  model.OnIntegerEdited("Bootstrap Replicates", 5000);
  Choose(model, "Model/Method", "Kimura 2-parameter model");
  model.RememberAllSettings();

  machine.Prepare(model, dtdoMLTree);
  model.BuildOptionRows();
  EXPECT_EQ(model.GetRowValue("Bootstrap Replicates"), "Not Applicable");  // hidden until a test is chosen
  Choose(model, "Test of Phylogeny", "Standard Bootstrap (slow)");
  EXPECT_EQ(model.GetRowValue("Bootstrap Replicates"), "5000");

  // The distance method list is shared by every layout that uses it.
  machine.Prepare(model, dtdoPairwiseDist);
  model.BuildOptionRows();
  EXPECT_EQ(model.GetRowValue("Model/Method"), "Kimura 2-parameter model");
}

// A remembered value may come from a row with wider limits. Here 20000 was legal under a maximum
// of 100000, but the bootstrap row of this layout ends at 10000, so it is pulled down to that
// limit and not thrown away.
TEST(OptionLayoutRemembered, OutOfRangeValuesAreClamped) {
  TLayoutMachine machine;
  TAnalysisPrefModel model;
  TIntegerAnalysisSetting stored(2);
  stored.SetName("Bootstrap Replicates");
  stored.FMax = 100000;
  stored.FValue = 20000;
  model.RememberSetting(stored);
  machine.Prepare(model, dtdoMLTree);
  model.BuildOptionRows();
  const auto* row = dynamic_cast<const TIntegerAnalysisSetting*>(model.FindRow("Bootstrap Replicates"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->FValue, 10000);
}

// Rebuilding after RememberAllSettings() would normally bring an edit back. For these two rows it
// must not: the site limit returns to 1234 and not the typed 300, and the focal sequence to t1 and
// not t4.
TEST(OptionLayoutRemembered, SomeRowsAlwaysStartFromTheirDefaults) {
  TLayoutMachine machine;
  SetIsSubsamplingEnabled(true);
  SetIsDeveloper(true);
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoMLTree);
  model.BuildOptionRows();
  model.OnIntegerEdited("Max No. of Sites Per Sample", 300);
  model.RememberAllSettings();
  model.BuildOptionRows();
  const auto* sites =
      dynamic_cast<const TIntegerAnalysisSetting*>(model.FindRow("Max No. of Sites Per Sample"));
  ASSERT_NE(sites, nullptr);
  EXPECT_EQ(sites->FValue, 1234);

  machine.Prepare(model, dtdoEpML);
  model.BuildOptionRows();
  Choose(model, "Focal Sequence", "t4");
  model.RememberAllSettings();
  model.BuildOptionRows();
  EXPECT_EQ(model.GetRowValue("Focal Sequence"), "t1");
}

// Three rows draw from one list of taxa and have to name three different ones. When a remembered
// choice repeats a taxon, the rebuild settles it: for t2, t4, t4 the first row keeps t2, neither
// of the others keeps t4, and they come out as t1 and t3, the first names in the list still free.
// The last case has no repeat and returns unchanged.
TEST(OptionLayoutRemembered, TajimaTaxaStayDistinct) {
  struct TCase {
    const char* A;
    const char* B;
    const char* Outgroup;
    std::vector<std::string> Expected;
  };
  const TCase cases[] = {
      {"t1", "t1", "t3", {"t1", "t2", "t3"}},
      {"t2", "t4", "t4", {"t2", "t1", "t3"}},
      {"t5", "t2", "t5", {"t1", "t2", "t3"}},
      {"t4", "t5", "t1", {"t4", "t5", "t1"}},
  };
  for (const TCase& c : cases) {
    TLayoutMachine machine;
    TAnalysisPrefModel model;
    machine.Prepare(model, dtdoTajimaClockTest);
    model.BuildOptionRows();
    EXPECT_EQ(model.GetRowValue("Taxon A"), "t1");
    EXPECT_EQ(model.GetRowValue("Taxon B"), "t2");
    EXPECT_EQ(model.GetRowValue("Outgroup"), "t3");
    Choose(model, "Taxon A", c.A);
    Choose(model, "Taxon B", c.B);
    Choose(model, "Outgroup", c.Outgroup);
    model.RememberAllSettings();
    model.BuildOptionRows();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{model.GetRowValue("Taxon A"), model.GetRowValue("Taxon B"),
                                        model.GetRowValue("Outgroup")}),
              c.Expected)
        << c.A << " " << c.B << " " << c.Outgroup;
  }
}

// Names are free text, so a comma or quote inside one must not split it or be lost when the list
// is built. Of the characters tried here only the equals sign is replaced: "Gorilla=apes" becomes
// "Gorilla {apes}".
TEST(OptionLayoutRemembered, TaxonNamesWithCommasAndQuotesStayWhole) {
  TLayoutMachine machine;
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoTajimaClockTest);
  model.SetTaxaNames(TStringList{"Homo sapiens, ind. 1", "Pan \"paniscus\"", "Gorilla=apes", "Pongo"});
  model.BuildOptionRows();
  EXPECT_EQ(ItemsOf(model, "Outgroup"), (std::vector<std::string>{"Homo sapiens, ind. 1", "Pan \"paniscus\"",
                                                                  "Gorilla {apes}", "Pongo"}));
  EXPECT_EQ(model.GetRowValue("Taxon A"), "Homo sapiens, ind. 1");
  EXPECT_EQ(model.GetRowValue("Taxon B"), "Pan \"paniscus\"");
  Choose(model, "Outgroup", "Pongo");
  // Index 3 is the fourth of four names. Had the comma in the first name split it, Pongo would
  // stand at 4.
  EXPECT_EQ(dynamic_cast<const TPickListAnalysisSetting*>(model.FindRow("Outgroup"))->FItemIndex, 3);
}

// A pick list's value must be one of its items. An unknown text leaves the choice as it was; an
// item that disappears from the list makes the row fall back to another, here None.
TEST(OptionLayoutRemembered, PickListKeepsItsChoiceForATextThatIsNoItem) {
  TLayoutMachine machine;
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoPairwiseDist);
  model.BuildOptionRows();
  Choose(model, "Model/Method", "Kimura 2-parameter model");
  Choose(model, "Variance Estimation Method", "Analytical method");
  model.SetRowValue("Variance Estimation Method", "");
  EXPECT_EQ(model.GetRowValue("Variance Estimation Method"), "Analytical method");
  // The remembered "Analytical method" is no item once the method loses it: the row stays on an item.
  Choose(model, "Model/Method", "Maximum Composite Likelihood");
  EXPECT_EQ(model.GetRowValue("Variance Estimation Method"), "None");
  EXPECT_EQ(ItemsOf(model, "Variance Estimation Method").size(), 2u);
}

// The thread maximum is the number of processors, 16 here, except for the listed operations, which
// stop at 8. The limit shows in three places that have to agree: GetSettingMax(), the row's hint
// and the row's FMax.
TEST(OptionLayoutMachine, ThreadLimitsByOperationAndProcessors) {
  const TDistTreeDlgOption capped[] = {dtdoMLClockTest,
                                       dtdoMLClockTestLocal,
                                       dtdoMLInferAncSeq,
                                       dtdoMLPredictLivingSeq,
                                       dtdoMLComputePattern,
                                       dtdoMLTsTvBias,
                                       dtdoMLGammRates,
                                       dtdoMLInferSiteBySiteRates,
                                       dtdoMLComputeUserTreeBLens,
                                       dtdoRizIvozML,
                                       dtdoMLInferAncSeqVorel,
                                       dtdoEpML,
                                       dtdoRidtML};
  TLayoutMachine machine(16);
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoMLTree);
  model.BuildOptionRows();
  EXPECT_EQ(model.GetSettingMax("Number of Threads"), 16);
  for (TDistTreeDlgOption op : capped) {
    machine.Prepare(model, op);
    EXPECT_EQ(model.GetSettingMax("Number of Threads"), 8) << DistTreeDlgOptionName(op);
    model.BuildOptionRows();
    // A layout without a thread row is skipped here, its maximum having been checked above. The
    // static_cast relies on the thread row being an integer setting.
    if (const TAnalysisSetting* threads = model.FindRow("Number of Threads")) {
      EXPECT_EQ(threads->FHint, "For this analysis, the maximum number of threads that can be used is 8.");
      EXPECT_EQ(static_cast<const TIntegerAnalysisSetting*>(threads)->FMax, 8);
    }
  }
  machine.Prepare(model, dtdoMLPredictLivingSeq);
  SetIsPrototyperMode(true);
  EXPECT_EQ(model.GetSettingMax("Number of Threads"), 1000000);
}

// Covers two reasons for not offering a choice of threads. With one processor the row is hidden;
// with other analyses running, the ML tree layout still shows it but read-only, and its value
// tells the user why.
TEST(OptionLayoutMachine, OneProcessorAndRunningAnalyses) {
  {
    // The inner block ends the life of the one-processor machine before the loop sets up others.
    TLayoutMachine machine(1);
    TAnalysisPrefModel model;
    machine.Prepare(model, dtdoMLTree);
    model.BuildOptionRows();
    EXPECT_EQ(model.GetRowValue("Number of Threads"), "Not Applicable");
    EXPECT_FALSE(Shown(model, "Number of Threads"));
    EXPECT_FALSE(Shown(model, "System Resource Usage"));
  }
  struct TCase {
    bool Multithreaded;
    int SingleRuns;
    TDistTreeDlgOption Op;
    bool Restricted;
  };
  // A multithreaded run restricts both operations, while single-threaded runs restrict only the ML
  // tree: two of them leave neighbor joining free.
  const TCase cases[] = {{true, 0, dtdoMLTree, true},
                         {false, 2, dtdoMLTree, true},
                         {false, 2, dtdoNJTree, false},
                         {true, 0, dtdoNJTree, true},
                         {false, 0, dtdoMLTree, false}};
  for (const TCase& c : cases) {
    TLayoutMachine machine(16);
    // Declared before the model, which is given its address: locals are destroyed in reverse
    // order, so the pointer stays valid as long as the model exists.
    test::TFakeRunningAnalyses running;
    running.Multithreaded = c.Multithreaded;
    running.SingleThreadRuns = c.SingleRuns;
    TAnalysisPrefModel model;
    model.SetRunningAnalyses(&running);
    machine.Prepare(model, c.Op);
    model.BuildOptionRows();
    if (c.Op == dtdoNJTree) Choose(model, "Test of Phylogeny", "Bootstrap method");
    const std::string value = model.GetRowValue("Number of Threads");
    EXPECT_EQ(value == "Multithreading restricted to single ML analysis", c.Restricted)
        << DistTreeDlgOptionName(c.Op) << " " << value;
    if (c.Restricted && c.Op == dtdoMLTree) {
      EXPECT_TRUE(Shown(model, "Number of Threads"));
      EXPECT_TRUE(model.FindRow("Number of Threads")->FIsReadOnly);
    }
  }
}

// The default percentage falls as the sites grow, which keeps the subsample of long data from
// growing at the same rate: 50 % of 1234 sites is 617, and 0.1 % of 2000000 is 2000. 5000 sites
// still get 50 % and 7000 get 20 %, so the first step lies between them.
TEST(OptionLayoutMachine, SubsampleSizeDefaultBySites) {
  struct TCase {
    int Sites;
    const char* Default;
    const char* Shown;
  };
  const TCase cases[] = {{1234, "50.0", "50.00"}, {7000, "20.0", "20.00"},  {20000, "10.0", "10.00"},
                         {200000, "1.0", "1.00"}, {2000000, "0.1", "0.10"}, {5000, "50.0", "50.00"}};
  for (const TCase& c : cases) {
    TLayoutMachine machine;
    SetIsSubsamplingEnabled(true);
    TAnalysisPrefModel model;
    machine.Prepare(model, dtdoMLModelTest, c.Sites);
    EXPECT_EQ(model.GetSettingDefault("Subsample size (%)", ""), c.Default) << c.Sites;
    model.BuildOptionRows();
    EXPECT_EQ(model.GetRowValue("Subsample size (%)"), c.Shown) << c.Sites;
  }
}

// The factor acts as an exponent on the number of sites: 10000 to the power 0.5 is 100 sites, or
// 1.00 % of them, and a factor of 1 takes all 10000, or 100.00 %. Editing the factor updates the
// percentage row at once.
TEST(OptionLayoutMachine, SampleSizeFactorSetsTheSubsample) {
  TLayoutMachine machine;
  SetIsSubsamplingEnabled(true);
  SetIsDeveloper(true);
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoMLComputeUserTreeBLens, 10000);
  model.BuildOptionRows();
  Choose(model, "Approach", "Subsampling (fast)");
  model.OnFloatEdited("Sample Size Factor", 0.5);
  EXPECT_EQ(model.GetRowValue("Subsample size (%)"), "1.00");
  model.OnFloatEdited("Sample Size Factor", 1.0);
  EXPECT_EQ(model.GetRowValue("Subsample size (%)"), "100.00");
}

// Both groups of check boxes refuse to lose their last check. A click handler returns whether the
// change was accepted; on refusal the box stays checked and the user gets a message.
TEST(OptionLayoutPanels, CodonPositionsAndLabelsKeepOneChecked) {
  TLayoutMachine machine(16, test::ldCoding);
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoPairwiseDist);
  model.SetHasSiteLabels(true);
  model.AddLabelCheckBox('a');
  model.AddLabelCheckBox('b');
  model.BuildOptionRows();
  EXPECT_TRUE(model.Panels[rpCodonPositions].Visible);
  // Positions 0 to 2 can go, as 3 is still checked; the click on 3 would leave none.
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(model.OnCodonPositionClicked(p, false));
  // Clears earlier messages, so LastText() below can come only from the refused click.
  test::RecordingUI().Clear();
  EXPECT_FALSE(model.OnCodonPositionClicked(3, false));
  EXPECT_TRUE(model.CodonPositions[3]);
  EXPECT_EQ(test::RecordingUI().LastText(), "Please select at least one type of position.");

  EXPECT_FALSE(Shown(model, "Labels to Include") && model.Panels[rpLabels].Enabled);
  Choose(model, "Labelled Sites", "Sites with Selected Labels");
  EXPECT_TRUE(model.Panels[rpLabels].Enabled);
  EXPECT_EQ(model.GetRowValue("Labels to Include"), "");
  EXPECT_TRUE(model.OnLabelCheckClicked(0, false));
  EXPECT_FALSE(model.OnLabelCheckClicked(1, false));
  EXPECT_TRUE(model.IsLabelChecked('b'));
  EXPECT_EQ(test::RecordingUI().LastText(),
            "Unchecking all Labels will result in an empty dataset. Please select at least one label");
  Choose(model, "Labelled Sites", "All Sites");
  EXPECT_EQ(model.GetRowValue("Labels to Include"), "Not Applicable");
  EXPECT_FALSE(model.Panels[rpLabels].Enabled);
}

// The codon-omega job's list numbers its codes its own way, one entry for several codes of one table: every
// name finds the entry of its table, and each entry stands for a code of the code list with that table.
TEST(OptionLayoutPanels, CodonOmegaEntriesStandForTheCodesOfTheirTable) {
  // Several names lead to one entry, as with "Protozoan Mitochondrial" and "Spiroplasma" for 4.
  // The spelling is loose too: an underscore may stand for a space, and a final "code" may be
  // added. A name whose table has no entry gives -1, and so does an empty one.
  const struct {
    const char* Name;
    int Entry;
  } cases[] = {{"Universal code", 0},
               {"Standard", 0},
               {"Bacterial Plastid", 0},
               {"Vertebrate_Mitochondrial", 1},
               {"Yeast Mitochondrial", 3},
               {"Protozoan Mitochondrial", 4},
               {"Spiroplasma", 4},
               {"Hexamita Nuclear", 5},
               {"Blepharisma Macronuclear", 11},
               {"Blepharisma Nuclear code", 11},
               {"Chlorophycean Mitochondrial", -1},
               {"Trematode Mitochondrial", -1},
               {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(CodonOmegaEntryOf(c.Name), c.Entry) << c.Name;
  // The round trip starts from the entry, because the other way round isn't one to one: entry 4
  // can give back only one of its names. Entries run from 0 to 11, so 12 is the first past the end
  // and yields an empty name.
  for (int e = 0; e < 12; ++e) {
    const std::string code = CodonOmegaEntryCode(e);
    ASSERT_GE(FindCodeTable(code), 0) << code;
    EXPECT_EQ(CodonOmegaEntryOf(code), e) << code;
  }
  EXPECT_EQ(CodonOmegaEntryCode(12), "");
}

TEST(OptionLayoutPanels, HelpContextsAndPacks) {
  TLayoutMachine machine;
  struct TCase {
    TDistTreeDlgOption Op;
    int Context;
  };
  const TCase cases[] = {{dtdoPairwiseDist, 2502}, {dtdoSelectionZTest, 2506}, {dtdoNJTree, 2503},
                         {dtdoMETree, 2504},       {dtdoMPTree, 2501},         {dtdoMLTree, 2585},
                         {dtdoMLCodonOmega, 2588}, {dtdoZEZI, 6010},           {dtdoTajimaClockTest, 3038}};
  for (const TCase& c : cases) {
    TAnalysisPrefModel model;
    machine.Prepare(model, c.Op);
    model.BuildOptionRows();
    EXPECT_EQ(model.HelpContext(), c.Context) << DistTreeDlgOptionName(c.Op);
  }
  TAnalysisPrefModel model;
  machine.Prepare(model, dtdoPairwiseDist);
  model.BuildOptionRows();
  Choose(model, "Model/Method", "Kimura 2-parameter model");
  // Carries the row values into FSettingsText and DistPack, which is why it comes after the edit:
  // one choice must arrive both as the text and as gdKimura2para.
  model.UpdatePacksFromRows();
  EXPECT_EQ(model.FSettingsText.Values("Model/Method"), "Kimura 2-parameter model");
  EXPECT_TRUE(model.DistPack.DoesContain(gdKimura2para));
  EXPECT_EQ(model.SummaryCaption(), OperationTypeString(dtdoPairwiseDist));
}

// Every model, method and component a layout offers is a label the distance pack knows; the nucleotide
// distance list opens on its default.
TEST(OptionLayoutPanels, EveryOfferedModelIsKnownToThePack) {
  TLayoutMachine machine(16, test::ldCoding);
  int walked = 0;
  for (int code = 0; code < DistTreeDlgOptionCount; ++code) {
    const auto op = static_cast<TDistTreeDlgOption>(code);
    TAnalysisPrefModel model;
    machine.Prepare(model, op);
    model.BuildOptionRows();
    // Checks the labels currently in both lists and is called again after each change of type,
    // since the type decides what the lists hold. A fresh pack per label keeps an earlier label
    // from affecting the result.
    auto walk = [&] {
      for (const char* row : {"Model/Method", "Substitutions to Include"})
        for (const std::string& label : ItemsOf(model, row)) {
          TDistPack pack;
          EXPECT_TRUE(pack.AddTypeByName(label, true)) << DistTreeDlgOptionName(op) << " " << label;
          ++walked;
        }
    };
    const std::vector<std::string> types = ItemsOf(model, "Substitutions Type");
    if (types.empty()) walk();
    for (const std::string& type : types) {
      Choose(model, "Substitutions Type", type);
      walk();
      if (type == "Nucleotide" && model.HasRow("Model/Method") &&
          (IsDistanceOperation(op) || IsDistanceTreeOperation(op)))
        EXPECT_EQ(model.GetRowValue("Model/Method"), "Maximum Composite Likelihood")
            << DistTreeDlgOptionName(op);
    }
  }
  // ItemsOf() gives an empty list for an unknown row, so if both row names stopped matching, the
  // loops would pass without testing anything. The counter rules that out.
  EXPECT_GT(walked, 0);
}

}  // namespace option_layout_edit_test
}  // namespace kest
