/*
 * Fills analysis summaries and compares what they report with fixed text. A summary takes its
 * start time and data type when it is constructed, so the fixed clock or the fake data state has
 * to be set up before it. Settings, values and messages are then added, or counts read from an
 * analysis, and they come out in two forms: a commented text with citation and bracketed headings,
 * and plain lines for a table. The later tests check the reading and splitting of entries on their
 * own.
 */
#include "analysis/AnalysisSummary.h"

#include <gtest/gtest.h>

#include "SummaryClock.h"
#include "analysis/AnalysisInfo.h"
#include "core/DateTime.h"
#include "core/TextRoutines.h"
#include "core/VersionInfo.h"
#include "support/FakeMainFormFacts.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

using test::EndTime;
using test::StartTime;

// The layout both reports share: the name padded to 40 columns, then the equals sign and the
// value.
std::string Line(const std::string& name, const std::string& value) {
  return PadWithSpaces(name, 40) + "= " + value;
}

// Sites, trees and models absent; a sub-heading, a value replaced in place, a repeated message.
void Fill(TAnalysisSummary& s) {
  s.DataType = snNucleotide;
  s.NumTaxa = 1234;
  s.DataFileName = "/data/a.fas";
  s.AddAnalysisSetting("Analysis=Phylogeny Reconstruction");
  // The two reports treat this value differently: GetSummaryStrings prints the padded name alone,
  // GetSummaryTableStrings the name with Divider:Background.
  s.AddAnalysisSetting("Substitution Model=Divider:Background");
  // Without an equals sign the single hyphen separates, which gives the name Statistical Method
  // and the value Maximum Likelihood.
  s.AddAnalysisSetting("Statistical Method-Maximum Likelihood");
  // Here the equals sign separates, so the hyphens of the value stay.
  s.AddAnalysisSetting("ML Heuristic Method=Subtree-Pruning-Regrafting (SPR)");
  s.AddAnalysisSetting("User Tree File=/data/t.nwk");
  s.AddCalculatedValue("Log likelihood", "-123.45");
  s.AddCalculatedValue("No. of Trees", "1");
  // The earlier -123.45 is overwritten, but the entry keeps its place ahead of No. of Trees.
  s.AddCalculatedValue("Log likelihood", "-120.00");
  s.AddImportantMessage("Check the gaps.");
  s.AddImportantMessage("Check the gaps.");
  s.AddCaptionStrings({"Line one"});
  s.AddCaptionStrings({"Line two"});
  // This is 90.25 seconds after the start: the reports show 10:01:30 as the time and 90.250 as the
  // duration.
  s.EndTime = EndTime();
}

// Version and build come from the program's own functions, so the expected lines follow a change
// of either; the interface and the system are fixed texts.
std::vector<std::string> AppLines() {
  return {Line("Version", MajorVersionStr() + MinorVersionSuffix()), Line("Build", GetBuildString()),
          Line("User Interface", "Graphical"), Line("Operating System", "linux")};
}

TEST(AnalysisSummary, CitationHeader) {
  const std::vector<std::string> expected = {
      ";   " + ProductNameWithVersion() + " (" + ProductLongName() + ")",
      ";",
      ";   Suggested Citation for " + ProductNameWithVersion() + ":",
      ";",
      ";   The Kest project.",
      ";   " + ProductNameWithVersion() + ": a workbench for molecular evolution and phylogenetics.",
      ";   Software release (" + std::string(kBuildDate).substr(0, 4) + ") version " + MajorVersionStr() +
          MinorVersionSuffix(),
  };
  EXPECT_EQ(GetCitationHeader(), expected);
}

TEST(AnalysisSummary, SummaryText) {
  // The fixed clock must exist before the summary, whose constructor takes StartTime from it.
  test::TFixedMachine machine(StartTime());
  TAnalysisSummary s;
  EXPECT_EQ(s.StartTime, StartTime());
  EXPECT_EQ(s.DataType, snNoToken);
  Fill(s);
  const std::string stars = "; " + std::string(76, '*');
  std::vector<std::string> expected = GetCitationHeader();
  // Numbers are right-aligned in a field of 8, so 1,234 gets three spaces in front and 90.250 two.
  // The notice at the top goes with the message block at the end.
  const std::vector<std::string> rest = {
      "",
      "",
      stars,
      ";        Please see the important message(s) at the bottom of this file ",
      stars,
      "",
      "[Application Info]",
      "",
      "\t" + AppLines()[0],
      "\t" + AppLines()[1],
      "\t" + AppLines()[2],
      "\t" + AppLines()[3],
      "",
      "[General Info]",
      "",
      "\tData Type                               = nucleotide (non-coding)",
      "\tNo. of Taxa                             =    1,234",
      "\tData File                               = /data/a.fas",
      "",
      "[Analysis Settings]",
      "",
      "\tAnalysis                                = Phylogeny Reconstruction",
      "\tSubstitution Model                      ",
      "\tStatistical Method                      = Maximum Likelihood",
      "\tML Heuristic Method                     = Subtree-Pruning-Regrafting (SPR)",
      "\tUser Tree File                          = /data/t.nwk",
      "",
      "[Analysis Statistics]",
      "",
      "\tStart Time                              = 2026-03-04 10:00:00",
      "\tEnd Time                                = 2026-03-04 10:01:30",
      "\tExecution Time                          =   90.250 (seconds)",
      "\tPeak Memory Used(Working Set)           =   50.000 (MB)",
      "\tLog likelihood                          = -120.00",
      "\tNo. of Trees                            = 1",
      "",
      "",
      "; Note: The caption below pertains to the results generated for this analysis.",
      ";",
      "; Caption:",
      ";",
      "; Line one",
      "; Line two",
      "",
      "",
      stars,
      ";                 Please note the following important messages:",
      stars,
      ";\tCheck the gaps.",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  // The vectors are compared whole, so a lost blank line or a changed order fails too.
  EXPECT_EQ(s.GetSummaryStrings(), expected);
}

TEST(AnalysisSummary, PlainLines) {
  test::TFixedMachine machine(StartTime());
  TAnalysisSummary s;
  Fill(s);
  // The table form carries no citation, caption or messages, and its headings have no brackets.
  std::vector<std::string> expected = {"Application Information"};
  for (const std::string& l : AppLines()) expected.push_back(l);
  const std::vector<std::string> rest = {
      "Data Information",
      "Data Type                               = nucleotide (non-coding)",
      "No. of Taxa                             =    1,234",
      "Data File                               = /data/a.fas",
      "Analysis Settings",
      "Analysis                                = Phylogeny Reconstruction",
      "Substitution Model                      = Divider:Background",
      "Statistical Method                      = Maximum Likelihood",
      "ML Heuristic Method                     = Subtree-Pruning-Regrafting (SPR)",
      "User Tree File                          = /data/t.nwk",
      "Analysis Statistics",
      "Start Time                              = 2026-03-04 10:00:00",
      "End Time                                = 2026-03-04 10:01:30",
      "Execution Time                          =   90.250 (seconds)",
      "Peak Memory Used(Working Set)           =   50.000 (MB)",
      "Log likelihood                          = -120.00",
      "No. of Trees                            = 1",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(s.GetSummaryTableStrings(), expected);
}

TEST(AnalysisSummary, PlainLinesOfSitesModelsAndUnfinishedRuns) {
  test::TFixedMachine machine(StartTime());
  // EndTime is left unset, so the lines for start, end, duration and memory are not expected,
  // while the branch length sum is. The unknown data type drops its line too, but a taxon count of
  // 0 is still printed.
  TAnalysisSummary s;
  s.NumSites = 56789;
  s.NumSitePatterns = 1200;
  s.SumOfBranchLengths = 1.5;
  // The summary takes over both lists, and each is printed under its own heading.
  s.SetModelInfoListWithClock(std::make_unique<TStringList>(TStringList{"Gamma = 0.5"}));
  s.SetModelInfoList(std::make_unique<TStringList>(TStringList{"Gamma = 0.6"}));
  s.AddParsimonyInfo("Tree Length", "120");
  s.AddCalculatedValue("Sites gte 95%", "7");
  const std::vector<std::string> tail = {
      "Data Information",
      "No. of Taxa                             =        0",
      "No. of Sites                            =   56,789",
      "No. of Site Patterns                    =    1,200",
      "Analysis Statistics",
      "Sum of branch lengths                   =    1.500",
      "Model Information (*** With Clock ***)",
      "\tGamma = 0.5",
      "Model Information (*** Without Clock ***)",
      "\tGamma = 0.6",
      "\tTree Length                             = 120",
      "Sites >= 95%                            = 7",
  };
  const std::vector<std::string> lines = s.GetSummaryTableStrings();
  // The heading and the four lines of AppLines come first, then the 12 of the tail: 17 in all.
  // This must be an ASSERT, because begin() + 5 is invalid on a shorter vector.
  ASSERT_EQ(lines.size(), 5 + tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), tail);
}

TEST(AnalysisSummary, ReadsCountsAndTheTreeOfItsAnalysis) {
  test::TFixedMachine machine(StartTime());
  TAnalysisInfo info;
  info.NoOfSeqs = 3;
  info.NoOfSites = 40;
  TAnalysisSummary s;
  // A null analysis is accepted and leaves EndTime unset.
  s.ReadAnalysisInfo(nullptr);
  EXPECT_EQ(s.EndTime, kSummaryTimeNotSet);
  s.ReadAnalysisInfo(&info);
  // The end is stamped from the fixed clock, hence the same time as the start.
  EXPECT_EQ(s.EndTime, StartTime());
  EXPECT_EQ(s.NumTaxa, 3);
  EXPECT_EQ(s.NumSites, 40);
  // Stays at -1 because there is no tree list yet.
  EXPECT_EQ(s.SumOfBranchLengths, -1);

  info.MyOriTreeList = std::make_unique<TTreeList>();
  // Two trees of three branches each, with sums 3 x 1 = 3 and 3 x 2 = 6, so the sum tells which
  // tree was read.
  info.MyOriTreeList->ImportFromNewick("(a:1,b:1,c:1);(a:2,b:2,c:2);", nullptr);
  const struct {
    bool Subsampling;
    TDistTreeDlgOption Operation;
    double Expected;
  } cases[] = {{false, dtdoMLTree, 3}, {true, dtdoMLTree, 6}, {false, dtdoLbsGamma, -1}};
  // Without subsampling the first tree is summed, with it the second. For dtdoLbsGamma the sum
  // stays at -1 although the trees are there.
  for (const auto& c : cases) {
    info.IsSubsampling = c.Subsampling;
    info.InitialUsrOperation = c.Operation;
    TAnalysisSummary t;
    // A count already set is kept: the analysis has 3 sequences, yet 9 must remain.
    t.NumTaxa = 9;
    t.ReadAnalysisInfo(&info);
    EXPECT_EQ(t.NumTaxa, 9);
    EXPECT_NEAR(t.SumOfBranchLengths, c.Expected, 1e-12) << c.Subsampling << " " << c.Operation;
  }
}

TEST(AnalysisSummary, DataTypeComesFromTheActiveData) {
  const struct {
    test::TFakeDataState State;
    TSnTokenCode Expected;
    const char* Text;
  } cases[] = {{test::fdNone, snNoToken, "unknown"},
               {test::fdNucleotide, snNucleotide, "nucleotide (non-coding)"},
               {test::fdCodingNucleotide, snCoding, "nucleotide (coding)"},
               {test::fdProtein, snProtein, "amino acid"},
               {test::fdDistance, snDistance, "distance matrix"}};
  for (const auto& c : cases) {
    // Created before the summary, whose constructor reads the active data.
    test::TFakeMainFormFacts facts(c.State);
    TAnalysisSummary s;
    EXPECT_EQ(s.DataType, c.Expected) << c.Text;
    EXPECT_EQ(s.GetDataTypeString(), c.Text);
  }
  // No case above yields snTree, so its text is checked directly.
  EXPECT_EQ(DataTypeString(snTree), "Newick tree");
}

// An equals sign decides the split whatever hyphens follow. Without one, a hyphen separates only
// if it is the only one: Method-Neighbor-joining has two, so nothing is added. Name and value are
// trimmed, and an entry with an empty name is refused.
TEST(AnalysisSummary, AddAnalysisSettingSplitsOnlyIntoNameAndValue) {
  const struct {
    const char* Text;
    const char* Entry;  // empty when nothing is added
  } cases[] = {
      {"Gaps=Complete deletion", "Gaps=Complete deletion"},
      {" Statistical Method - Maximum Likelihood ", "Statistical Method=Maximum Likelihood"},
      {"ML Heuristic Method-Subtree-Pruning-Regrafting", ""},
      {"Method-Neighbor-joining", ""},
      {"Data Type=Nucleotide (non-coding)", "Data Type=Nucleotide (non-coding)"},
      {"Model-Kimura 2-parameter", ""},
      {"=only a value", ""},
  };
  for (const auto& c : cases) {
    TAnalysisSummary s;
    s.AddAnalysisSetting(c.Text);
    // An empty Entry has to become an empty list, not a list holding one empty string.
    const std::vector<std::string> expected =
        *c.Entry ? std::vector<std::string>{c.Entry} : std::vector<std::string>{};
    EXPECT_EQ(s.AnalysisSettings().ToVector(), expected) << c.Text;
  }
}

TEST(AnalysisSummary, CalculatedValuesArePaddedAndReplacedByName) {
  TAnalysisSummary s;
  EXPECT_TRUE(s.CalculatedValues().empty());
  // The gte becomes >= before the padding, which gives 26 characters and 14 spaces. Padded first,
  // the equals sign would sit one column too far left.
  s.AddCalculatedValue("Sites with coverage gte 95%", "120");
  s.AddCalculatedValue("Kest Thread Start Time", "2024-01-02 10:00:00");
  // At 50 characters the name exceeds the padding width, so it is kept whole and the equals sign
  // follows at once.
  s.AddCalculatedValue("A name that is longer than forty characters in all", "x");
  // Names match without regard to case; the entry keeps second place but takes the new spelling
  // and value.
  s.AddCalculatedValue("KEST THREAD START TIME", "2024-01-02 11:00:00");
  const std::vector<std::string> expected = {
      "Sites with coverage >= 95%              = 120",
      "KEST THREAD START TIME                  = 2024-01-02 11:00:00",
      "A name that is longer than forty characters in all= x",
  };
  EXPECT_EQ(s.CalculatedValues(), expected);
}

}  // namespace
}  // namespace kest
