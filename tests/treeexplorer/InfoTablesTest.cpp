// The rows of the explorer's information pages, as tables of cases.
#include "treeexplorer/InfoTables.h"

#include <gtest/gtest.h>

#include <functional>

namespace kest {
namespace {

// Rows 0..Last as "label=value".
std::vector<std::string> Rows(const TInfoRowTable& t) {
  // Last is the index of the last row in use, so spare slots behind it are ignored. The extra
  // bound on Labels guards against a Last beyond the vector; Values has no such check and must be
  // at least as long as Labels.
  std::vector<std::string> out;
  for (int i = 0; i <= t.Last && i < static_cast<int>(t.Labels.size()); ++i)
    out.push_back(t.Labels[static_cast<size_t>(i)] + "=" + t.Values[static_cast<size_t>(i)]);
  return out;
}

// Searches every slot, including any behind Last, and returns the first match. The marker text
// keeps an absent label apart from a row whose value is empty.
std::string ValueOf(const TInfoRowTable& t, const std::string& label) {
  for (size_t i = 0; i < t.Labels.size(); ++i)
    if (t.Labels[i] == label) return t.Values[i];
  return "<missing>";
}

// Each case starts from default facts with eight taxa and compares the complete list of rows, so
// an unexpected extra row fails as surely as a missing one.
TEST(InfoTables, TreeTable) {
  struct TCase {
    const char* Name;
    std::function<void(TTreeTableFacts&)> Set;
    std::vector<std::string> Rows;
  };
  const std::vector<TCase> cases{
      {"one unrooted tree", [](TTreeTableFacts&) {}, {"Type=Unrooted", "# of Taxa=8"}},
      {"the second of three trees",
       [](TTreeTableFacts& f) {
         // More than one tree adds the two rows for the total and the position; a single tree
         // shows neither.
         f.NoOfTrees = 3;
         f.TreeIndex = 2;
         f.Rooted = true;
       },
       {"Type=Rooted", "Total # of trees=3", "Tree #=2", "# of Taxa=8"}},
      {"the consensus of the list",
       [](TTreeTableFacts& f) {
         f.NoOfTrees = 3;
         // Index 0 stands for the consensus, so the row shows that word instead of a number. The
         // value 50 gets its own row after the taxa.
         f.TreeIndex = 0;
         f.Stats = f.Condensed = true;
         f.ConsensusValue = 50;
       },
       {"Type=Unrooted", "Total # of trees=3", "Tree #=Consensus", "# of Taxa=8", "Consensus value=50"}},
      {"an unrooted gene tree",
       [](TTreeTableFacts& f) {
         // Rooted is left unset, yet the type reads as rooted, because a gene tree with
         // duplications is described that way regardless. Speciation events were not established
         // here, so their row says Unknown rather than False.
         f.GeneDups = true;
         f.DupsFound = true;
       },
       {"Type=Rooted Gene Tree", "# of Taxa=8", "Has Gene Duplication Events=True",
        "Has Speciation Events=Unknown"}},
      {"lengths, not from parsimony",
       [](TTreeTableFacts& f) {
         f.BranchLengths = true;
         f.SBL = 1.5;
       },
       {"Type=Unrooted", "# of Taxa=8", "SBL=1.50000000"}},
      {"parsimony lengths have no SBL",
       [](TTreeTableFacts& f) {
         f.BranchLengths = true;
         // The lengths are present as in the case before; the parsimony flag is what removes the
         // sum.
         f.ParsimonyComputer = true;
       },
       {"Type=Unrooted", "# of Taxa=8"}},
      {"a +G+I DNA model",
       [](TTreeTableFacts& f) {
         // The values after the two names are the log likelihood, Ts/Tv, gamma, the invariant
         // share and the rates. ValueDecimals affects the likelihood, so -1234.5678 becomes
         // -1234.57, while the model parameters keep four decimals.
         f.Model = TModelFacts{"HKY+G+I", "DNA", -1234.5678, 2.5, 0.75, 0.2, {0.1, 0.4, 1.0, 2.5}};
         f.ValueDecimals = 2;
       },
       {"Type=Unrooted", "# of Taxa=8", "Log Likelihood=-1234.57", "Model=HKY+G+I", "Ts/Tv=2.5000",
        "Gamma=0.7500", "Discrete Rates=0.1000, 0.4000, 1.0000, 2.5000", "Invariant=0.2000"}},
      {"a subsampling run shows the model only",
       [](TTreeTableFacts& f) {
         // Likelihood, gamma and rates are all supplied, so their absence from the expected rows
         // comes from the subsampling flag and not from missing data.
         f.Model = TModelFacts{"JTT+G", "Protein", -1, 0, 0.5, 0, {0.5, 1.5}};
         f.Subsampling = true;
       },
       {"Type=Unrooted", "# of Taxa=8", "Model=JTT+G"}},
      {"fixed clock rate",
       [](TTreeTableFacts& f) {
         f.FixedRate = true;
         // Printed in scientific form with three decimals and a three-digit exponent: 0.00123
         // becomes 1.230E-003.
         f.FixedEvolutionaryRate = 0.00123;
       },
       {"Type=Unrooted", "# of Taxa=8", "Fixed Clock Rate=1.230E-003"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTreeTableFacts f;
    // Set before the case's own change, so that a case could override it.
    f.NoOfOTUs = 8;
    c.Set(f);
    EXPECT_EQ(Rows(TreeInfoTable(f)), c.Rows);
  }
}

TEST(InfoTables, ATreeTableGrowsPastElevenRows) {
  TTreeTableFacts f;
  f.NoOfOTUs = 8;
  f.NoOfTrees = 2;
  // Switches on every optional group at once. With the type, two tree rows, taxa, consensus value,
  // two event rows, SBL, six model rows and the clock rate, that makes 15 rows, hence a Last of
  // 14. The table must grow with the rows, or the clock rate at the end would be lost.
  f.BranchLengths = f.Stats = f.Condensed = f.GeneDups = f.FixedRate = true;
  f.Model = TModelFacts{"GTR+G+I", "DNA", -10, 2, 0.5, 0.1, {0.5, 1.5}};
  const TInfoRowTable t = TreeInfoTable(f);
  EXPECT_EQ(t.Last, 14);
  EXPECT_EQ(t.Labels.back(), "Fixed Clock Rate");
}

// With an analysis the text comes from the raw frequency: 40 of 50 is whole and becomes 80%, while
// 37.5 of 50 is cut to 37 and gets no percent sign. Branches that end at or lie beside a tip have
// no support to show.
TEST(InfoTables, BranchSupport) {
  struct TCase {
    const char* Name;
    std::function<void(TBranchTableFacts&)> Set;
    std::string Support;
  };
  const std::vector<TCase> cases{
      {"37.5 of 50 is not whole", [](TBranchTableFacts& f) { f.RawFrequency = 37.5; }, "37"},
      {"40 of 50", [](TBranchTableFacts& f) { f.RawFrequency = 40; }, "80%"},
      {"37.5 of 100 has the sign",
       [](TBranchTableFacts& f) {
         f.RawFrequency = 37.5;
         // With a maximum of 100 the frequency already is a percentage, so 37.5 is cut to 37 and
         // does get the sign.
         f.MaxStats = 100;
       },
       "37%"},
      {"a tip's branch", [](TBranchTableFacts& f) { f.BranchType = 2; }, "n/c"},
      {"a root branch beside a tip", [](TBranchTableFacts& f) { f.BranchType = 3; }, "n/c"},
      {"a tip's branch of a consensus",
       [](TBranchTableFacts& f) {
         // The wording depends on the name of the statistic: a consensus value reads n/a where a
         // bootstrap value reads n/c.
         f.StatsName = "Consensus value";
         f.BranchType = 2;
       },
       "n/a"},
      {"no analysis", [](TBranchTableFacts& f) { f.HasAnalysis = false; }, "88"},
      {"a range", [](TBranchTableFacts& f) { f.StatsRange = true; }, "88 +- 4.50"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBranchTableFacts f;
    f.Index = 3;
    f.AncestorIndex = 10;
    f.Stats = true;
    f.StatsName = "Bootstrap";
    f.HasAnalysis = true;
    f.MaxStats = 50;
    // Differs from the raw frequencies in the cases, so the output shows which figure was used: 88
    // appears without an analysis and with a range, where the spread of 4.5 follows as "+- 4.50".
    f.Support = 88;
    f.SupportSpread = 4.5;
    c.Set(f);
    const TInfoRowTable t = BranchInfoTable(f);
    EXPECT_EQ(t.Labels[0], "Branch");
    EXPECT_EQ(t.Values[0], "Node 10 to 3");
    EXPECT_EQ(ValueOf(t, f.StatsName), c.Support);
  }
}

TEST(InfoTables, BranchAndNodeRows) {
  struct TCase {
    const char* Name;
    std::function<void(TBranchTableFacts&)> Set;
    std::vector<std::string> Rows;
  };
  const std::vector<TCase> cases{
      {"a node with its nearest and furthest leaves",
       [](TBranchTableFacts&) {},
       {"Node=12", "Name=anc", "Nearest Leaf Node(s)=t1,t2", "Furthest Leaf Node(s)=t8",
        "No. of Leaf Nodes=4"}},
      {"UPGMA has no leaf lists",
       [](TBranchTableFacts& f) { f.UPGMA = true; },
       {"Node=12", "Name=anc", "No. of Leaf Nodes=4"}},
      {"the vaduzaze box has no leaf lists",
       [](TBranchTableFacts& f) { f.InVaduzazeBox = true; },
       {"Node=12", "Name=anc", "No. of Leaf Nodes=4"}},
      {"a tip of a time tree leaves an empty line",
       [](TBranchTableFacts& f) {
         // On this tip the time row has neither label nor value but still counts as a row, which
         // is why the expected list ends with a bare "=". Clearing the name removes the Name row
         // in this and the later cases.
         f.UPGMA = true;
         f.IsTip = f.DatedTree = true;
         f.Name.clear();
       },
       {"Node=12", "No. of Leaf Nodes=4", "="}},
      {"an interior node of a time tree",
       [](TBranchTableFacts& f) {
         f.UPGMA = true;
         f.DatedTree = true;
         // Without a calibration the height itself is shown as a relative time, with
         // DivTimeDecimals places: 0.125 at three.
         f.Height = 0.125;
         f.DivTimeDecimals = 3;
         f.Name.clear();
       },
       {"Node=12", "No. of Leaf Nodes=4", "Relative Time=0.125"}},
      {"a calibrated interior node with its interval, sample times and coverage",
       [](TBranchTableFacts& f) {
         // A calibrated tree shows the prepared texts as they are, under Divergence Time instead
         // of Relative Time. The day count gets a thousands separator, 12345 becoming 12,345, and
         // a coverage of 0.8 becomes 80%.
         f.UPGMA = true;
         f.Name.clear();
         f.DatedTree = f.Calibrated = f.RizIvozComputer = f.SamplingTimes = true;
         f.DivTimeText = "12.50";
         f.MinTimeText = "10.00";
         f.MaxTimeText = "15.00";
         f.LatestSampleTimeText = "2020.5";
         f.DaysElapsed = 12345;
         f.DataCoverage = 0.8;
         f.HasDates = true;
         f.EarliestDate = "1999";
         f.LatestDate = "2020";
       },
       {"Node=12", "Earliest Date=1999", "Latest Date=2020", "No. of Leaf Nodes=4", "Divergence Time=12.50",
        "CI Lower Bound=10.00", "CI Upper Bound=15.00", "Latest Sample Time=2020.5",
        "Days Elapsed (from latest sample time)=12,345", "Data Coverage=80%"}},
      {"a day count that failed, and a dating computer without coverage",
       [](TBranchTableFacts& f) {
         f.UPGMA = true;
         f.Name.clear();
         f.DatedTree = f.Calibrated = f.SamplingTimes = true;
         // No day count is set, which gives a question mark, and the empty sample time still keeps
         // its row. Coverage is filled in but must not appear for this computer.
         f.RizIvozComputer = f.DedurodaComputer = true;
         f.DataCoverage = 0.8;
         f.IsTip = true;
         f.DivTimeText = "3.00";
       },
       {"Node=12", "No. of Leaf Nodes=4", "Divergence Time=3.00",
        "Latest Sample Time=", "Days Elapsed (from latest sample time)=?"}},
      {"an outgroup node has no time rows",
       [](TBranchTableFacts& f) {
         f.UPGMA = true;
         f.Name.clear();
         // A height is given, yet belonging to the outgroup suppresses the time rows completely.
         f.DatedTree = f.InOutgroup = true;
         f.Height = 2;
       },
       {"Node=12", "No. of Leaf Nodes=4"}},
      {"relative times with their interval",
       [](TBranchTableFacts& f) {
         f.UPGMA = true;
         f.Name.clear();
         f.DatedTree = f.RizIvozComputer = true;
         // Height and interval are numbers here, not texts, and share DivTimeDecimals: 1.5, 1 and
         // 2.25 become 1.50, 1.00 and 2.25.
         f.Height = 1.5;
         f.MinHeight = 1;
         f.MaxHeight = 2.25;
         f.DivTimeDecimals = 2;
       },
       {"Node=12", "No. of Leaf Nodes=4", "Relative Time=1.50", "CI Lower Bound=1.00",
        "CI Upper Bound=2.25"}},
      {"a duplication without speciations ends empty",
       [](TBranchTableFacts& f) {
         f.UPGMA = true;
         // The duplication fills one row. The row meant for speciations stays blank but is still
         // counted, giving the closing "=".
         f.GeneDups = f.IsGeneDup = true;
         f.Name.clear();
       },
       {"Node=12", "No. of Leaf Nodes=4", "Is Gene Duplication Event=True", "="}},
      {"a tip of a gene tree",
       [](TBranchTableFacts& f) {
         f.UPGMA = true;
         f.GeneDups = f.IsTip = true;
         f.Name.clear();
       },
       {"Node=12", "No. of Leaf Nodes=4", "="}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The node form of the table: with NodeFocused set, the first row names the node instead of a
    // branch. The two leaf lists are joined with commas.
    TBranchTableFacts f;
    f.NodeFocused = true;
    f.Index = 12;
    f.Name = "anc";
    f.NonZeroBranchLength = f.HasAnalysis = true;
    f.Nearest = {"t1", "t2"};
    f.Furthest = {"t8"};
    f.LeafCount = 4;
    c.Set(f);
    EXPECT_EQ(Rows(BranchInfoTable(f)), c.Rows);
  }
  // A root branch adds its total length; standard errors follow.
  TBranchTableFacts b;
  b.Index = 9;
  b.AncestorIndex = 15;
  b.BranchLengths = b.SE = true;
  // Marks a root branch, whose total length follows in brackets: 0.050(0.100). The cases below
  // that set type 4 lose the brackets.
  b.BranchType = 5;
  b.Length = 0.05;
  b.TotalLength = 0.1;
  b.LengthSE = 0.01;
  b.BLenDecimals = 3;
  EXPECT_EQ(Rows(BranchInfoTable(b)),
            (std::vector<std::string>{"Branch=Node 15 to 9", "Branch length=0.050(0.100) +- 0.010"}));

  // Clock rates before the lengths of dated trees, and the mean BCL after the support.
  struct TBranchCase {
    const char* Name;
    std::function<void(TBranchTableFacts&)> Set;
    std::vector<std::string> Rows;
  };
  const std::vector<TBranchCase> dated{
      {"a strict clock on a likelihood time tree",
       [](TBranchTableFacts& f) {
         // The rate is 1/4 = 0.250, the reciprocal of VaduzazeTimeFactor. TimeFactor is 2 on
         // purpose: using it by mistake would print 0.500.
         f.DatedTreeWithAnalyzer = f.StrictClockShown = true;
         f.TimeFactor = 2;
         f.VaduzazeTimeFactor = 4;
         f.BranchType = 4;
       },
       {"Branch=Node 15 to 9", "Strict Clock Rate=0.250", "Branch length=0.050"}},
      {"a local clock in the time-tree box, a root branch",
       [](TBranchTableFacts& f) {
         // The local rate is the value of the lower node, printed directly. In this box the
         // bracketed length reads 0.050 rather than the 0.100 set as the total, and no standard
         // error follows.
         f.DatedTreeWithAnalyzer = f.RizIvozComputer = f.InVaduzazeBox = true;
         f.LowerNodeRate = 0.5;
       },
       {"Branch=Node 15 to 9", "Local Clock Rate=0.500", "Branch length=0.050(0.050)"}},
      {"a branch-length dating with its 95% interval",
       [](TBranchTableFacts& f) {
         // The figure after the sign is the half-width of the interval, not the standard error: an
         // error of 0.01 gives about twice that, 0.020. The "(95%)" tells the two apart.
         f.BlensOrLsOperation = true;
         f.LowerNodeRate = 2;
         f.BranchType = 4;
       },
       {"Branch=Node 15 to 9", "Local Clock Rate=2.000", "Branch length=0.050 +- 0.020 (95%)"}},
      {"the mean BCL of a little-bootstrap inference",
       [](TBranchTableFacts& f) {
         // The lengths inherited from the shared facts are turned off, so the rows end with the
         // supports. The mean BCL has two decimals, while the bootstrap value is a whole
         // percentage.
         f.BranchLengths = false;
         f.Stats = f.LbsInference = f.HasAnalysis = true;
         f.StatsName = "Bootstrap";
         f.RawFrequency = f.Support = 77;
         f.MaxStats = 100;
         f.MeanBcl = 77.5;
         f.BranchType = 4;
       },
       {"Branch=Node 15 to 9", "Bootstrap=77%", "Mean BCL=77.50"}},
      {"no mean BCL beside a tip",
       [](TBranchTableFacts& f) {
         f.BranchLengths = false;
         f.Stats = f.LbsInference = f.HasAnalysis = true;
         f.StatsName = "Bootstrap";
         // Beside a tip neither figure exists, so both rows stay and read n/c.
         f.BranchType = 2;
       },
       {"Branch=Node 15 to 9", "Bootstrap=n/c", "Mean BCL=n/c"}},
  };
  for (const TBranchCase& c : dated) {
    SCOPED_TRACE(c.Name);
    // Copies the branch facts checked above, so each case changes its own copy and starts from the
    // same lengths.
    TBranchTableFacts f = b;
    c.Set(f);
    EXPECT_EQ(Rows(BranchInfoTable(f)), c.Rows);
  }
}

// The likelihood cases list states with their probabilities; the parsimony cases show one prepared
// text. Some labels end with a space, which is part of the label and has to be kept in the
// expected rows.
TEST(InfoTables, CharacterStates) {
  struct TCase {
    const char* Name;
    std::function<void(TCharStateFacts&)> Set;
    std::vector<std::string> Rows;
  };
  const std::vector<TCase> cases{
      {"states down to the cut-off",
       [](TCharStateFacts&) {},
       {"Character Type =Nucleotide", "Site No. =7", "Node No. =11", "A=92.50 %", "G=7.49 %", "C=0.01 %"}},
      {"the first below 0.00005 leaves the row empty",
       [](TCharStateFacts& f) {
         f.States = std::vector<TStateProb>{{"A", 0.00004}};
       },
       {"Character Type =Nucleotide", "Site No. =7", "Node No. =11", "Character States="}},
      {"probabilities not obtained",
       [](TCharStateFacts& f) { f.States.reset(); },
       {"Character Type =Nucleotide", "Site No. =7", "Node No. =11", "Character States=-"}},
      {"no node focused",
       [](TCharStateFacts& f) { f.NodeFocused = false; },
       {"Character Type =Nucleotide", "Site No. =7"}},
      {"parsimony",
       [](TCharStateFacts& f) {
         f.Likelihood = false;
         f.Nucleotide = false;
         // Shown exactly as supplied, without probabilities.
         f.ParsimonyStates = "K/R";
       },
       {"Character Type =Amino Acid", "Site No. =7", "Node No. =11", "Character States=K/R"}},
      {"parsimony without a node",
       [](TCharStateFacts& f) {
         f.Likelihood = false;
         // Parsimony keeps the node row and says that none is selected; the likelihood table
         // leaves the row out in the same situation.
         f.NodeFocused = false;
       },
       {"Character Type =Nucleotide", "Site No. =7", "Node No. =No node selected"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCharStateFacts f;
    f.Likelihood = true;
    f.SiteNo = 7;
    f.NodeFocused = true;
    f.NodeIndex = 11;
    // Listed from the most to the least likely, and the listing stops at the first state below
    // 0.00005. C lies exactly on the limit and is still shown, as 0.01 %, while T is dropped.
    f.States = std::vector<TStateProb>{{"A", 0.925}, {"G", 0.0749}, {"C", 0.00005}, {"T", 0.00001}};
    c.Set(f);
    EXPECT_EQ(Rows(CharStateInfoTable(f)), c.Rows);
  }
}

TEST(InfoTables, RateClasses) {
  // One posterior more than there are rates: the additional last entry belongs to the invariable
  // class.
  std::vector<double> twenty(20);
  std::vector<double> twentyPosteriors(21);
  for (int i = 0; i < 20; ++i) {
    twenty[static_cast<size_t>(i)] = 0.1 * (i + 1);
    twentyPosteriors[static_cast<size_t>(i)] = 0.04;
  }
  // Brings the sum to one: 20 times 0.04 is 0.8, plus 0.2 for the invariable sites.
  twentyPosteriors[20] = 0.2;
  struct TCase {
    const char* Name;
    // Holds the invariable flag, the rates and the posteriors. The invariable share is stored last
    // but shown first: 0.25 heads the rows of the four-category case. With the flag off the
    // trailing 0 is not shown, and a single category without the flag gives no rows at all.
    TRateFacts Facts;
    std::vector<std::string> Rows;
  };
  const std::vector<TCase> cases{
      {"+I with one category",
       {true, {1.0}, {0.7, 0.3}},
       {"Prob(invariable)=0.3000", "Prob(variable)=0.7000"}},
      {"+G+I with four categories",
       {true, {0.1, 0.5, 1.0, 2.4}, {0.1, 0.2, 0.3, 0.15, 0.25}},
       {"Prob(invariable)=0.2500", "Prob(rate:::EQUALS:::0.1000)=0.1000",
        "Prob(rate:::EQUALS:::0.5000)=0.2000", "Prob(rate:::EQUALS:::1.0000)=0.3000",
        "Prob(rate:::EQUALS:::2.4000)=0.1500"}},
      {"+G with two categories",
       {false, {0.5, 1.5}, {0.4, 0.6, 0}},
       {"Prob(rate:::EQUALS:::0.5000)=0.4000", "Prob(rate:::EQUALS:::1.5000)=0.6000"}},
      {"no rate variation", {false, {1.0}, {1.0, 0}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Rows(RateInfoTable(c.Facts)), c.Rows);
  }
  // Twenty categories and the invariable class need 21 slots and rows.
  const TInfoRowTable t = RateInfoTable({true, twenty, twentyPosteriors});
  // Index 0 is the invariable class, so category n sits in row n. Row 20 therefore carries the
  // twentieth rate, 0.1 * 20 = 2.0000, with its posterior of 0.0400; a table limited to twenty
  // rows would lose it.
  EXPECT_EQ(t.Last, 20);
  EXPECT_EQ(t.Labels[0], "Prob(invariable)");
  EXPECT_EQ(t.Values[0], "0.2000");
  EXPECT_EQ(t.Labels[20], "Prob(rate:::EQUALS:::2.0000)");
  EXPECT_EQ(t.Values[20], "0.0400");
}

}  // namespace
}  // namespace kest
