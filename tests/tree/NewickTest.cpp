#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "support/HeapPeak.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

using test::ReadNewick;
using test::RecordingUI;
using test::SplitKeys;
using test::SplitLengths;

// The worked texts: what each reads into.
struct TReadCase {
  const char* text;
  int taxa;  // 0: the read fails
  bool rooted;
  bool blen;
  double maxStats;
  const char* statsName;
  int warnings;
  const char* splits;  // the clades of the tree, "A|B;C|D" (rooted reading, keepZero)
};

class NewickReadTable : public ::testing::TestWithParam<TReadCase> {};

std::string Clades(const TTreeList& list) {
  auto clades = test::Clades(list, 0);
  std::set<std::string> keys;
  const int n = list.GetNoOfOTUs();
  for (int v = n; v < 2 * n - 2; ++v) keys.insert(test::CladeKey(clades[v]));
  std::string out;
  for (const auto& k : keys) out += (out.empty() ? "" : ";") + k;
  return out;
}

TEST_P(NewickReadTable, ReadsAsTheWorkedExampleSays) {
  const TReadCase& c = GetParam();
  RecordingUI().Clear();
  TTreeList list;
  const bool ok = list.ImportFromNewick(c.text, nullptr);
  ASSERT_EQ(ok, c.taxa > 0) << c.text << " " << list.LastNewickError;
  if (!ok) {
    EXPECT_EQ(list.GetCount(), 0);
    return;
  }
  EXPECT_EQ(list.GetNoOfOTUs(), c.taxa);
  EXPECT_EQ(list.isRooted, c.rooted);
  EXPECT_EQ(list.GetIsBLen(), c.blen);
  EXPECT_DOUBLE_EQ(list.MaxStats, c.maxStats);
  EXPECT_EQ(list.StatsName, c.statsName);
  EXPECT_EQ(list.Warnings.Count(), c.warnings) << list.Warnings.Text();
  EXPECT_EQ(Clades(list), c.splits);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, NewickReadTable,
    ::testing::Values(TReadCase{"(A,B,(C,D));", 4, false, false, -1, "", 0, "A|B;C|D"},
                      TReadCase{"((A,B),(C,D));", 4, true, false, -1, "", 0, "A|B;C|D"},
                      TReadCase{"((A,B),C));", 3, true, false, -1, "", 1, "A|B"},
                      TReadCase{"(((A,B),C);", 3, true, false, -1, "", 1, "A|B"},
                      // The group around C goes with its length: one warning per removed character.
                      TReadCase{"((A,B),(C):0.2);", 3, true, false, -1, "", 6, "A|B"},
                      TReadCase{"(((A,B)),C);", 3, true, false, -1, "", 2, "A|B"},
                      TReadCase{"((A:0.1,B:0.2)95:0.3,C:0.4);", 3, true, true, 0, "Unknown", 0, "A|B"},
                      TReadCase{"((A,B):0.95,C);", 3, true, false, 1, "Branch Support", 0, "A|B"},
                      TReadCase{"((A,B)[95],C);", 3, true, false, 0, "Unknown", 0, "A|B"},
                      TReadCase{"((A:0.1,B:0.2)87.5:0.3,C:0.4);", 3, true, true, 100, "Branch Support", 0,
                                "A|B"},
                      TReadCase{"[&R] ((A:0.1,B:0.2):0.3,C:0.4);", 3, true, true, -1, "", 0, "A|B"},
                      TReadCase{"tree one = ((A,B),C);", 3, true, false, -1, "", 0, "A|B"},
                      TReadCase{"((A, B) , C) ;", 3, true, false, -1, "", 0, "A|B"},
                      TReadCase{"((A,B),C)x;", 0, false, false, 0, "", 0, ""},
                      TReadCase{"(A);", 0, false, false, 0, "", 0, ""},
                      TReadCase{"((A,B),C)];", 0, false, false, 0, "", 0, ""},
                      TReadCase{"((A:x,B),C);", 0, false, false, 0, "", 0, ""}));

TEST(NewickReader, EmptyTextIsTheOnlyRaisedError) {
  TTreeList list;
  EXPECT_THROW(list.ImportFromNewick("", nullptr), EKestError);
}

// The reader asks nobody: it stops at the question the text leaves open, takes an answer given up front,
// and the callers' road asks the question in the reader's own words and reads on with the answer.
TEST(NewickReader, QuestionsAreReturnedAndTheCallersRoadAsksThem) {
  const std::string semicolon =
      "While reading in your newick tree file we noticed it did not terminate with a semicolon as the newick "
      "standard requires.\r\nThis could indicate a corrupted file, would you like to continue?";
  const std::string supports =
      "Every tip branch of the tree has the same length, and the internal branch values look like support "
      "values.\r\nRead the internal values as support values instead of branch lengths?";
  const struct {
    const char* Text;
    const char* Caption;
    const std::string& Question;
    TMsgDlgType Type;
    int TaxaOnNo;  // 0: No reads nothing
  } rows[] = {
      {"(A,B,C)", "Semicolon Missing", semicolon, mtWarning, 0},
      {"((A:1,B:1):0.8,C:1);", "Support Values or Branch Lengths", supports, mtConfirmation, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption);
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewick("(D,E,F,G);", nullptr));
    RecordingUI().Clear();
    EXPECT_FALSE(list.ImportFromNewick(r.Text, nullptr));
    EXPECT_TRUE(RecordingUI().Log().empty());
    ASSERT_TRUE(list.NewickQuestion.has_value());
    EXPECT_EQ(list.NewickQuestion->Caption, r.Caption);
    EXPECT_EQ(list.NewickQuestion->Text, r.Question);
    EXPECT_EQ(list.NewickQuestion->DlgType, r.Type);
    EXPECT_EQ(list.NewickQuestion->DefaultButton, mbNo);
    EXPECT_TRUE(list.LastNewickError.empty());

    // Answers given up front: nothing asked, nothing left open.
    ASSERT_TRUE(list.ImportFromNewick(r.Text, nullptr, {{r.Question, true}}));
    EXPECT_FALSE(list.NewickQuestion.has_value());
    EXPECT_EQ(list.GetNoOfOTUs(), 3);
    EXPECT_EQ(list.ImportFromNewick(r.Text, nullptr, {{r.Question, false}}), r.TaxaOnNo > 0);
    EXPECT_TRUE(RecordingUI().Log().empty());

    // The road: asked once with Yes and No, No the default, and each answer read through.
    RecordingUI().QueueAnswer(mrYes);
    ASSERT_TRUE(ImportNewickAsking(list, r.Text, nullptr));
    EXPECT_EQ(list.GetNoOfOTUs(), 3);
    EXPECT_FALSE(list.GetIsBLen());
    ASSERT_TRUE(list.ImportFromNewick("(D,E,F,G);", nullptr));
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrNo);
    EXPECT_EQ(ImportNewickAsking(list, r.Text, nullptr), r.TaxaOnNo > 0);
    ASSERT_EQ(RecordingUI().Log().size(), 1u);
    const auto asked = RecordingUI().Log()[0];
    EXPECT_EQ(asked.Caption, r.Caption);
    EXPECT_EQ(asked.Text, r.Question);
    EXPECT_EQ(asked.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(asked.DefaultResult, mrNo);
    EXPECT_EQ(asked.Type, r.Type);
    if (r.TaxaOnNo == 0) {
      // No leaves the list as it was.
      EXPECT_EQ(list.GetNoOfOTUs(), 4);
      EXPECT_EQ(list.GetOTUName(0), "D");
    } else {
      EXPECT_TRUE(list.GetIsBLen());
    }
  }
  // A file cut short reads as a smaller tree: the default answer does not go on.
  RecordingUI().Clear();
  TTreeList cut;
  EXPECT_FALSE(ImportNewickAsking(cut, "((D,E),(F,G", nullptr));
  EXPECT_EQ(RecordingUI().Log().size(), 1u);

  // The road's please-wait window stands over each reading and is down while the user is asked.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  TTreeList waited;
  ASSERT_TRUE(ImportNewickAsking(waited, "(A,B,C)", nullptr, true));
  std::vector<std::string> kinds;
  for (const auto& shown : RecordingUI().Log()) kinds.push_back(shown.Kind + ":" + shown.Text.substr(0, 7));
  EXPECT_EQ(kinds, (std::vector<std::string>{"wait:Reading", "dialog:While r", "wait:Reading"}));
  EXPECT_EQ(RecordingUI().PleaseWaitDepth(), 0);
}

TEST(NewickReader, EqualTipLengthsAreKeptUnlessTheUserSaysTheyAreSupports) {
  // A clock tree: every value equal, nothing to ask.
  RecordingUI().Clear();
  auto clock = ReadNewick("((A:1,B:1):1,(C:1,D:1):1);");
  ASSERT_TRUE(clock);
  EXPECT_TRUE(clock->GetIsBLen());
  EXPECT_DOUBLE_EQ((*clock)[0].GetBLen(4), 1.0);
  EXPECT_TRUE(RecordingUI().Log().empty());

  // Internal values that look like supports: asked, and the default keeps the lengths.
  RecordingUI().Clear();
  auto kept = ReadNewick("((A:1,B:1):0.8,C:1);");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->GetIsBLen());
  EXPECT_DOUBLE_EQ((*kept)[0].GetBLen(3), 0.8);
  EXPECT_EQ(RecordingUI().Log().size(), 1u);

  // Yes reads them as supports, as the file meant.
  RecordingUI().QueueAnswer(mrYes);
  auto converted = ReadNewick("((A:1,B:1):0.8,C:1);");
  ASSERT_TRUE(converted);
  EXPECT_FALSE(converted->GetIsBLen());
  EXPECT_DOUBLE_EQ((*converted)[0].GetStats(3), 0.8);
  EXPECT_DOUBLE_EQ(converted->MaxStats, 1.0);
}

TEST(NewickReader, ZeroInternalLengthsAreNotTakenForSupports) {
  // The unrooted root of three taxa resolves into a node of length and support 0: lengths stay.
  auto three = ReadNewick("(A:0.1,B:0.2,C:0.3);");
  ASSERT_TRUE(three);
  EXPECT_TRUE(three->GetIsBLen());
  EXPECT_DOUBLE_EQ((*three)[0].GetBLen(2), 0.3);
  auto two = ReadNewick("(A:0.1,B:0.2);");
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->GetIsBLen());
}

TEST(NewickReader, UnderscoresAndQuotes) {
  auto list = ReadNewick("((Homo_sapiens,'Pan_troglodytes'),('O''Brien','a (b): c'));");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetOTUName(0), "Homo sapiens");
  EXPECT_EQ(list->GetOTUName(1), "Pan_troglodytes");
  EXPECT_EQ(list->GetOTUName(2), "O'Brien");
  EXPECT_EQ(list->GetOTUName(3), "a (b): c");
  EXPECT_FALSE(list->GetIsBLen());  // a colon inside a name is no branch length
}

TEST(NewickReader, QuotedTextIsKeptWhole) {
  // Tabs, brackets and blanks inside quotes survive; the quoted root label keeps its doubled quote once.
  auto list = ReadNewick("(('a\tb','[c] d'),'e,f')'it''s';");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetOTUName(0), "a\tb");
  EXPECT_EQ(list->GetOTUName(1), "[c] d");
  EXPECT_EQ(list->GetOTUName(2), "e,f");
  EXPECT_EQ((*list)[0].GetInternalNodeLbl(1), "it's");
}

TEST(NewickReader, SeveralTreesShareOneNumbering) {
  auto list = ReadNewick("((A,B),(C,D));((D,C),(B,A));((A,C),(B,D));");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(SplitKeys(*list, 0), SplitKeys(*list, 1));
  EXPECT_NE(SplitKeys(*list, 0), SplitKeys(*list, 2));
  EXPECT_FALSE(ReadNewick("((A,B),(C,D));((A,B),(C,E));"));
}

TEST(NewickReader, GivenNamesFixTheNumbering) {
  TStringList names{"D", "C", "B", "A"};
  auto list = ReadNewick("((A,B),(C,D));", &names);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetOTUName(0), "D");
  EXPECT_EQ((*list)[0].GetNode(0).des1, 3);  // A
  EXPECT_FALSE(ReadNewick("((A,B),(C,E));", &names));
  // Data names with underscores match the leaves, which read them as blanks, and keep their spelling.
  TStringList data{"D_4", "C_3", "B_2", "A_1"};
  auto dated = ReadNewick("((A_1,B_2),(C_3,'D_4'));", &data);
  ASSERT_TRUE(dated);
  EXPECT_EQ(dated->GetOTUName(3), "A_1");
  EXPECT_EQ((*dated)[0].GetNode(0).des1, 3);
}

TEST(NewickReader, StdDevSupportAndDuplicationMarks) {
  auto list = ReadNewick("((A:0.1,B:0.2)95[stddev=2.5]:0.3,C:0.4);");
  ASSERT_TRUE(list);
  EXPECT_TRUE((*list)[0].HasStdDev());
  EXPECT_DOUBLE_EQ((*list)[0].GetStats(3), 95);
  EXPECT_DOUBLE_EQ((*list)[0].GetStdDev(3), 2.5);
  EXPECT_FALSE(ReadNewick("((A:0.1,B:0.2)95[stddev=x]:0.3,C:0.4);"));

  auto dups = ReadNewick("((A,B)[GeneDuplication],(C,D)[Speciation])[Speciation];");
  ASSERT_TRUE(dups);
  EXPECT_TRUE((*dups)[0].GetIsGeneDupEvent(4));
  EXPECT_TRUE((*dups)[0].GetIsSpeciationEvent(5));
  EXPECT_TRUE((*dups)[0].GetIsSpeciationEvent(6));
  EXPECT_TRUE(HasGeneDupMarks("x[Speciation]"));
}

TEST(NewickReader, DuplicateNamesAreWarned) {
  auto list = ReadNewick("((A,B),(A,C));");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Warnings.Count(), 1);
  EXPECT_EQ(list->Warnings[0], "duplicate name found: A");
  // A later tree cannot tell the two apart.
  EXPECT_FALSE(ReadNewick("((A,B),(A,C));((A,B),(A,C));"));
}

// Any nesting that fits in memory reads: the open groups are not kept on the call stack.
TEST(NewickReader, DeepNestingReadsWithoutExhaustingTheStack) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "(";
  deep += "A,B";
  for (int i = 0; i < 100000; ++i) deep += ",T" + std::to_string(i) + ")";
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick(deep + ";", nullptr)) << list.LastNewickError;
  ASSERT_EQ(list.GetNoOfOTUs(), 100002);
  EXPECT_EQ(list.OTUNames[100001], "T99999");
  const TTreeData& tree = list[0];
  // The innermost group (A,B,T0) is the cascade of the first two nodes; each further group joins one taxon.
  EXPECT_EQ(tree.GetNode(0).des1, 0);
  EXPECT_EQ(tree.GetNode(0).des2, 1);
  EXPECT_EQ(tree.GetNode(1).des2, 2);
  EXPECT_EQ(tree.GetNode(100000).des1, 100002 + 99999);
  EXPECT_EQ(tree.GetNode(100000).des2, 100001);
  EXPECT_TRUE(list.isRooted);
}

// Each removed character is named up to a hundred, the rest counted in one line.
TEST(NewickReader, RedundantParenthesesWarnAHundredCharactersAndCountTheRest) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((" + std::string(1000, '(') + "A" + std::string(1000, ')') + ",B),C);",
                                    nullptr));
  EXPECT_EQ(list.GetNoOfOTUs(), 3);
  ASSERT_EQ(list.Warnings.Count(), 101);
  EXPECT_EQ(list.Warnings[0],
            "When removing extra parentheses, Kest removed the character \"(\" at column 3");
  EXPECT_EQ(list.Warnings[99],
            "When removing extra parentheses, Kest removed the character \"(\" at column 102");
  EXPECT_EQ(list.Warnings[100], "When removing extra parentheses, Kest removed 1,900 more characters");
}

TEST(NewickReader, RootedTest) {
  EXPECT_TRUE(IsRootedNewickTree("((A,B),(C,D));", nullptr));
  EXPECT_FALSE(IsRootedNewickTree("(A,B,(C,D));", nullptr));
  EXPECT_FALSE(IsRootedNewickTree("", nullptr));
}

TEST(NewickReader, FileJoinsLines) {
  const auto dir = test::MakeTempDir("nwk");
  test::WriteFileBytes(dir / "t.nwk", "((A:0.1,\r\nB:0.2):0.3,\nC:0.4);\n");
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewickFile(dir / "t.nwk", nullptr));
  EXPECT_EQ(list.GetNoOfOTUs(), 3);
  EXPECT_FALSE(list.ImportFromNewickFile(dir / "missing.nwk", nullptr));
}

// Writer ------------------------------------------------------------------------------------------

std::unique_ptr<TTreeList> ThreeTaxa(bool rooted) {
  auto list = std::make_unique<TTreeList>();
  for (const char* s : {"A", "B", "C"}) list->OTUNames.Add(s);
  auto t = std::make_unique<TTreeData>(3, true, false, true);
  t->SetNode(0, 0, 1);
  t->SetNode(1, 3, 2);
  t->SetBLen(0, 0.1);
  t->SetBLen(1, 0.2);
  t->SetBLen(2, 0.3);
  t->SetBLen(3, 0.4);
  list->Add(std::move(t));
  list->isRooted = rooted;
  return list;
}

TEST(NewickReader, SurplusParenthesesGoInOnePass) {
  TTreeList list;
  EXPECT_EQ(list.RepairParentheses("((A,B),C)));"), "((A,B),C);");
  EXPECT_EQ(list.RepairParentheses("('(x',B,C));"), "('(x',B,C);") << "quoted parentheses stay";
  // A megabyte of "(" before a tree: the surplus goes without a pass per character.
  const std::string big = std::string(1000000, '(') + "((A,B),C);";
  EXPECT_EQ(list.RepairParentheses(big), "((A,B),C);");
  EXPECT_EQ(list.RepairParentheses("((((A,B),C);"), "((A,B),C);");
}

TEST(NewickWriter, RootForms) {
  std::string text;
  ThreeTaxa(false)->OutputNewickTree(0, true, false, 0, text);
  EXPECT_EQ(text, "(A:0.1,B:0.2,C:0.7);");
  ThreeTaxa(true)->OutputNewickTree(0, true, false, 0, text);
  EXPECT_EQ(text, "((A:0.1,B:0.2):0.4,C:0.3);");
  ThreeTaxa(true)->OutputNewickTree(0, false, false, 0, text);
  EXPECT_EQ(text, "((A,B),C);");
}

TEST(NewickWriter, NumberForms) {
  EXPECT_EQ(FormatNewickBranchLength(2), ":2.0");
  EXPECT_EQ(FormatNewickBranchLength(0.125), ":0.125");
  EXPECT_EQ(FormatNewickBranchLength(0.1 + 0.2), ":0.3");

  auto list = ThreeTaxa(true);
  list->GetItems(0)->SetStats(3, 95);
  list->MaxStats = 100;
  std::string text;
  list->OutputNewickTree(0, false, true, 0, text);
  EXPECT_EQ(text, "((A,B)0.9500,C);");
  list->MaxStats = 0;
  list->GetItems(0)->SetStats(3, 94.99999);
  list->OutputNewickTree(0, false, true, 0, text);
  EXPECT_EQ(text, "((A,B)94,C);");
}

// A deviation (kept in percent) is written in the unit of the support beside it, and reads back as it was.
TEST(NewickWriter, StdDevIsInTheUnitOfItsSupport) {
  auto list = ThreeTaxa(true);
  TTreeData& t = *list->GetItems(0);
  t.SetHasStdDev(true);
  t.SetStats(3, 97);
  t.SetStdDev(3, 1.70587221);
  TNewickExportOptions o;
  o.WithStats = o.WithStdDev = true;
  for (const auto& [maxStats, written] :
       {std::pair{100.0, "0.9700[stddev=0.01705872]"}, std::pair{0.0, "97[stddev=1.70587221]"}}) {
    list->MaxStats = maxStats;
    std::string text;
    list->OutputNewickTreeEx(0, o, 0, text);
    EXPECT_NE(text.find(written), std::string::npos) << text;
    auto back = ReadNewick(text);
    ASSERT_TRUE(back) << text;
    EXPECT_NEAR((*back)[0].GetStdDev(3), 1.70587221, 1e-6) << text;
  }
}

TEST(NewickWriter, DeepAndWideTreesWriteBackAsRead) {
  // A star of 5,000 taxa (held as a chain of unsupported clades) and a caterpillar of 20,000: both write
  // back to a text that reads into the same tree, with no recursion per level.
  std::string star = "(";
  for (int k = 0; k < 5000; ++k) star += (k ? ",T" : "T") + std::to_string(k);
  star += ");";
  std::string caterpillar;
  for (int k = 0; k < 19999; ++k) caterpillar += "(";
  caterpillar += "T0";
  for (int k = 1; k < 20000; ++k) caterpillar += ",T" + std::to_string(k) + ")";
  caterpillar += ";";
  for (const std::string& text : {star, caterpillar}) {
    auto list = ReadNewick(text);
    ASSERT_TRUE(list);
    std::string written;
    list->OutputNewickTree(0, false, false, 0, written);
    ASSERT_FALSE(written.empty());
    auto again = ReadNewick(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetNoOfOTUs(), list->GetNoOfOTUs());
    std::string rewritten;
    again->OutputNewickTree(0, false, false, 0, rewritten);
    EXPECT_EQ(rewritten, written) << text.substr(0, 40);
  }
}

TEST(NewickWriter, CutOffCollapsesWeakClades) {
  auto list = ReadNewick("(((A,B)30,C)80,(D,E)90);");
  ASSERT_TRUE(list);
  std::string text;
  list->OutputNewickTree(0, false, true, 50, text);
  EXPECT_EQ(text, "((A,B,C)80,(D,E)90);");
}

TEST(NewickWriter, CollapsedCladesHandTheirLengthsToTheBranchesThatRemain) {
  const struct {
    const char* Text;
    bool Rooted;
    const char* Expected;
    bool PlacedRoot = false;
  } cases[] = {
      // Taxa keep their lengths under a cut-off, and a collapsed clade's length goes to its members.
      {"(((A:0.1,B:0.2)30:0.05,C:0.3)80:0.4,(D:0.1,E:0.2)90:0.3);", true,
       "((A:0.15,B:0.25,C:0.3)80:0.4,(D:0.1,E:0.2)90:0.3);"},
      // A chain of collapsed clades adds up.
      {"((((A:0.1,B:0.1)20:0.05,C:0.2)30:0.02,D:0.3)90:0.1,(E:0.4,F:0.1)60:0.2);", true,
       "((A:0.17,B:0.17,C:0.22,D:0.3)90:0.1,(E:0.4,F:0.1)60:0.2);"},
      // Unrooted: the joined root branch goes to the members of a collapsed second side.
      {"((A:0.1,B:0.2)95:0.3,(C:0.1,D:0.2)40:0.4);", false, "(A:0.1,B:0.2,C:0.8,D:0.9);"},
      // Rooted: a weak side of the root stays a side, or the tree would read as unrooted.
      {"((A:0.1,B:0.2)95:0.3,(C:0.1,D:0.2)40:0.4);", true, "((A:0.1,B:0.2)95:0.3,(C:0.1,D:0.2)40:0.4);"},
      // On a root placed on an unrooted tree, the side beside a taxon names that taxon's split: no support.
      {"(((A:0.1,B:0.2)95:0.3,C:0.2)0:0.1,D:0.3);", true, "(((A:0.1,B:0.2)95:0.3,C:0.2):0.1,D:0.3);", true},
      {"(((A:0.1,B:0.2)95:0.3,C:0.2)70:0.1,D:0.3);", true, "(((A:0.1,B:0.2)95:0.3,C:0.2)70:0.1,D:0.3);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    auto list = ReadNewick(c.Text);
    ASSERT_TRUE(list);
    list->isRooted = c.Rooted;
    list->WritingPlacedRoot = c.PlacedRoot;
    std::string text;
    list->OutputNewickTree(0, true, true, 50, text);
    EXPECT_EQ(text, c.Expected);
  }
}

TEST(NewickWriter, NamesAreQuotedWhereNeeded) {
  EXPECT_EQ(QuoteNewickName("Homo sapiens"), "Homo_sapiens");
  EXPECT_EQ(QuoteNewickName("Homo (sapiens)"), "'Homo (sapiens)'");
  EXPECT_EQ(QuoteNewickName("O'Brien"), "'O''Brien'");
  for (const char* s : {"a,b", "a[b]", "a:b", "a;b", "a\tb", "a_b", "a  b", "#1"})
    EXPECT_EQ(QuoteNewickName(s).front(), '\'') << s;
}

TEST(NewickWriter, LabelsAndOptionChanges) {
  auto list = ReadNewick("(((A,B)'it''s',C),(D,E));(((A,B),C),(D,E));");
  ASSERT_TRUE(list);
  std::string text;
  list->OutputNewickTree(0, false, false, 0, text);
  EXPECT_EQ(text, "(((A,B)'it''s',C),(D,E));");
  list->OutputNewickTree(1, false, false, 0, text);
  EXPECT_FALSE(list->NewickOptions.WithNodeLabels);
  list->OutputNewickTree(0, false, false, 0, text);
  EXPECT_EQ(text, "(((A,B),C),(D,E));");
}

TEST(NewickWriter, ValuePrefix) {
  auto list = ThreeTaxa(true);
  list->GetItems(0)->SetValue(12.5);
  TStringList lines = list->GetNewickStrings(TNewickExportOptions{}, 1, 0);
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines[0], "[ 12.50000000]((A:0.1,B:0.2):0.4,C:0.3);");
}

TEST(NewickWriter, RoundTripsKeepNamesLabelsLengthsAndSupports) {
  const char* texts[] = {
      "((Homo_sapiens:0.1,'O''Brien':0.2)0.95:0.3,('a,b':1e-06,'x_y':2.5)0.5:0.05,'c (d)':0.4);",
      "((A:0.1,B:0.2)'lab''el':0.3,(C:0.1,D:0.2):0.4);",
      "((A,B)[GeneDuplication],(C,D)[Speciation]);",
  };
  for (const char* t : texts) {
    auto a = ReadNewick(t);
    ASSERT_TRUE(a) << t;
    TNewickExportOptions o;
    o.WithStats = a->GetIsStats();
    o.WithGeneDups = o.WithSpeciations = true;
    std::string written;
    a->OutputNewickTreeEx(0, o, 0, written);
    auto b = ReadNewick(written);
    ASSERT_TRUE(b) << written;
    EXPECT_EQ(a->OTUNames.ToVector(), b->OTUNames.ToVector()) << written;
    auto la = SplitLengths(*a, 0), lb = SplitLengths(*b, 0);
    ASSERT_EQ(la.size(), lb.size()) << written;
    for (const auto& [k, v] : la) EXPECT_NEAR(lb[k], v, 1e-12) << k << " in " << written;
    for (int v = a->GetNoOfOTUs(); v < 2 * a->GetNoOfOTUs() - 1; ++v) {
      EXPECT_EQ((*a)[0].GetIsGeneDupEvent(v), (*b)[0].GetIsGeneDupEvent(v));
      EXPECT_EQ((*a)[0].GetIsSpeciationEvent(v), (*b)[0].GetIsSpeciationEvent(v));
    }
    for (int k = 0; k < a->GetNoOfOTUs() - 1; ++k)
      EXPECT_EQ((*a)[0].GetInternalNodeLbl(k), (*b)[0].GetInternalNodeLbl(k));
  }
}

// A replicate-tree file of about 17 MB: the reading's working copies of the text come and go within
// about the file's size, and the trees it keeps take a few times the text they came from.
TEST(Newick, AFileOfManyTreesIsReadWithinASmallMultipleOfItsSize) {
  if (!test::HeapIsCounted()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
  const int taxa = 100;
  const int trees = 6000;
  const std::filesystem::path file = test::MakeTempDir("newick") / "replicates.nwk";
  {
    std::ofstream out(file, std::ios::binary);
    std::mt19937 g(131);
    char num[32];
    for (int t = 0; t < trees; ++t) {
      // A caterpillar with the tips in a drawn order, supports and lengths on every branch.
      std::vector<int> order(taxa);
      for (int i = 0; i < taxa; ++i) order[static_cast<size_t>(i)] = i;
      std::shuffle(order.begin(), order.end(), g);
      std::string text = "(";
      for (int i = 0; i + 2 < taxa; ++i) text += "(";
      std::snprintf(num, sizeof num, ":%.5f", (g() % 100000) / 1e6);
      text += "Taxon_" + std::to_string(order[0]) + num;
      for (int i = 1; i < taxa; ++i) {
        std::snprintf(num, sizeof num, ":%.5f", (g() % 100000) / 1e6);
        text += ",Taxon_" + std::to_string(order[static_cast<size_t>(i)]) + num;
        if (i + 1 < taxa) {
          std::snprintf(num, sizeof num, ")%d:%.5f", static_cast<int>(g() % 101), (g() % 100000) / 1e6);
          text += num;
        }
      }
      out << text << ");\n";
    }
  }
  const double size = static_cast<double>(std::filesystem::file_size(file));
  TTreeList list;
  test::ResetHeapPeak();
  ASSERT_TRUE(list.ImportFromNewickFile(file, nullptr)) << list.LastNewickError;
  const double peak = static_cast<double>(test::HeapPeakSinceReset());
  const double kept = static_cast<double>(test::HeapHeldSinceReset());
  ASSERT_EQ(list.Count(), trees);
  EXPECT_EQ(list.GetNoOfOTUs(), taxa);
  EXPECT_LT(peak - kept, 2.0 * size) << "file " << size << ", peak " << peak << ", kept " << kept;
  EXPECT_LT(peak, 5.0 * size) << "file " << size << ", peak " << peak << ", kept " << kept;
}

}  // namespace
}  // namespace kest
