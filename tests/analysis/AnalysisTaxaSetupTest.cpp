/*
 * Checks how TAnalysisInfo takes in its taxa, group names and user tree before an analysis starts.
 * The taxa tests call SetupOtuInfos or LoadGroupsFile directly and read back counts, group ids and
 * outgroup flags. The user-tree tests go through LoadUserTreeFile, starting from a TUserTreeRun
 * that supplies taxa, a tree pack and a folder for tree files. UI services and the tree editor are
 * process-wide hooks, so a test that replaces one puts the previous one back before it checks
 * results.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "InfoTestSupport.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/UserTreeEditor.h"
#include "core/KestErrors.h"
#include "core/PleaseWait.h"
#include "core/PrivateFolder.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Counts the please-wait windows shown and keeps the caption of the last.
class TWaitCountingUI : public test::TRecordingUIServices {
 public:
  // Holds a plain pointer back to the UI object that created it, so that object must outlive the
  // view. Both ways of making the window appear, Show and SetVisible(true), add to the same
  // counter.
  struct TView : IPleaseWaitView {
    TWaitCountingUI* Owner;
    explicit TView(TWaitCountingUI* owner) : Owner(owner) {}
    void Show() override { ++Owner->Shown; }
    void Hide() override {}
    void Close() override {}
    void SetVisible(bool on) override {
      if (on) ++Owner->Shown;
    }
    bool Visible() const override { return false; }
    void SetCaption(const std::string& text) override { Owner->Caption = text; }
    void SetAction(const std::string&) override {}
    void SetBarPosition(int) override {}
    void SetShowCancel(bool) override {}
    bool CancelButtonShown() const override { return false; }
    bool CancelPressed() const override { return false; }
    void SetMarquee() override {}
    void SetTimerEnabled(bool) override {}
    void SetPosition(TPosition) override {}
    void ProcessMessages() override {}
  };
  std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView() override { return std::make_unique<TView>(this); }
  int Shown = 0;
  std::string Caption;
};

TEST(AnalysisTaxaSetup, PleaseWaitOnlyAboveAThousandTaxa) {
  // The two counts sit on either side of the limit: 1000 taxa must stay silent, 1001 must show the
  // window.
  for (const int n : {1000, 1001}) {
    SCOPED_TRACE(n);
    // Owns the records; the taxa vector below holds bare pointers into them, so this has to live
    // as long as the analysis uses them.
    std::vector<std::unique_ptr<TOtuInfo>> records;
    std::vector<TOtuInfo*> taxa;
    for (int i = 0; i < n; ++i) {
      records.push_back(std::make_unique<TOtuInfo>());
      records.back()->Name = "t" + std::to_string(i);
      taxa.push_back(records.back().get());
    }
    TWaitCountingUI ui;
    IUIServices* previous = SetUIServices(&ui);
    TAnalysisInfo info;
    info.SetupOtuInfos(dtdoPairwiseDist, taxa);
    // The UI object is local to this pass of the loop, so the global pointer to it must be gone
    // before the pass ends.
    SetUIServices(previous);
    EXPECT_EQ(info.NoOfSeqs, n);
    EXPECT_EQ(ui.Shown > 0, n > 1000);
    EXPECT_EQ(ui.Caption, n > 1000 ? "Setting up OTU information..." : "");
  }
}

TEST(AnalysisTaxaSetup, GroupsAreNumberedInOrderIgnoringCase) {
  test::TTaxa taxa{"a", "b", "c", "d"};
  const char* groups[] = {"north", "South", "NORTH"};
  // Taxon d gets no group. The between-group request therefore counts 3 sequences, not 4, and
  // north and NORTH share id 0 while South gets 1.
  for (int i = 0; i < 3; ++i) taxa[i].SetGpName(groups[i]);
  TAnalysisInfo info;
  info.SetupOtuInfos(dtdoBetweenGroupMean, *taxa.List());
  EXPECT_EQ(info.NoOfSeqs, 3);
  EXPECT_EQ(info.NoOfGps, 2);
  EXPECT_EQ(info.MyGpIds, (std::vector<int32_t>{0, 1, 0}));
  try {
    // A single taxon is too few for this test and must raise an error. The temporary TTaxa lives
    // until the call returns, so the list stays valid throughout.
    info.SetupOtuInfos(dtdoDisparityIndexTest, *test::TTaxa{"x"}.List());
    FAIL() << "one taxon passed";
  } catch (const EKestError& e) {
    // Searching backwards from position 0 can match just at the start, which makes this a
    // starts-with check; the rest of the wording is left open.
    EXPECT_EQ(std::string(e.what()).rfind("At least ", 0), 0u) << e.what();
  }
}

TEST(AnalysisTaxaSetup, GroupsFileLines) {
  struct TCase {
    const char* Text;
    const char* Error;  // empty: loads
    bool Outgroup;
  };
  // In the first case the blank and mixed case in " OutGroup" do not stop c from being marked as
  // outgroup, and b may go unlisted. The second names ordinary groups, so the load returns false
  // although it succeeded. The third has no group after the equals sign and must fail, quoting the
  // line.
  const TCase cases[] = {{"a=north\nc= OutGroup\n", "", true},
                         {"a=north\nb=south\n", "", false},
                         {"a=north\nb=\n", "Invalid group information - b=", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto path = test::MakeTempDir("groups") / "groups.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadGroupsFile opens it.
    std::ofstream(path) << c.Text;
    test::TTaxa taxa{"a", "b", "c"};
    TAnalysisInfo info;
    info.SetMyUsedOtuInfos(taxa.List());
    info.SetMyOriTreeList(test::TreesOf({"((a,b),c);"}));
    TStringList names;
    for (const char* n : {"a", "b", "c"}) names.Add(n);
    if (*c.Error) {
      try {
        info.LoadGroupsFile(path.string(), names);
        FAIL() << "loaded";
      } catch (const EKestError& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
      continue;
    }
    EXPECT_EQ(info.LoadGroupsFile(path.string(), names), c.Outgroup);
    EXPECT_EQ(info.GetOutgroupFlags(), (std::vector<bool>{false, false, c.Outgroup}));
  }
}

// An analysis of the taxa a, b and c with a user-tree pack, the recording UI cleared.
struct TUserTreeRun {
  test::TTaxa Taxa{"a", "b", "c", "d"};
  TAnalysisInfo Info;
  std::filesystem::path Folder = test::MakeTempDir("usertree");
  TUserTreeRun() {
    auto list = Taxa.List();
    // Taxon d stays in Taxa but is dropped from the analysis, which leaves a, b and c as the
    // active names.
    list->pop_back();
    Info.SetMyUsedOtuInfos(std::move(list));
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttUserTree);
    test::RecordingUI().Clear();
  }
  std::string Tree(const std::string& name, const std::string& text) {
    const auto path = Folder / name;
    test::WriteFileBytes(path, text);
    return path.string();
  }
  std::vector<test::TRecordingUIServices::Shown> Questions() const {
    std::vector<test::TRecordingUIServices::Shown> out;
    // The log also holds other kinds of message; keeping just the questions lets a test check the
    // prompts without caring about the rest.
    for (const auto& s : test::RecordingUI().Log())
      if (s.Kind == "question") out.push_back(s);
    return out;
  }
};

TEST(AnalysisUserTree, ExtraTaxonIsPrunedIntoAFreshTemporaryFile) {
  TUserTreeRun run;
  // The tree holds every active taxon plus x. A surplus name can be pruned without asking, unlike
  // a missing one, which leads to a question.
  const std::string file = run.Tree("user.nwk", "((a:1,x:2):1,(b:1,c:1):1);\n");
  // A file of the same name already in the temporary folder is left as it was.
  const auto squatter = std::filesystem::path(GetTempDirectory()) / "user.nwk";
  test::WriteFileBytes(squatter, "keep");
  TStringList names;
  ASSERT_TRUE(run.Info.LoadUserTreeFile(dtdoMLTree, file, false, ttNJ, &names, nullptr));
  EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(run.Questions().empty());
  EXPECT_EQ(test::ReadFileBytes(squatter), "keep");
  // Pruning works on a copy: the user's own file keeps x.
  EXPECT_EQ(test::ReadFileBytes(file), "((a:1,x:2):1,(b:1,c:1):1);\n");
  const std::filesystem::path written = run.Info.UserTreeFile;
  EXPECT_EQ(run.Info.MyTreePack->TreeFile, run.Info.UserTreeFile);
  // Taking the parent of a directory name that ends in a separator strips just that separator, so
  // both sides name the temporary folder itself.
  EXPECT_EQ(written.parent_path(), std::filesystem::path(GetTempDirectory()).parent_path());
  EXPECT_NE(written, squatter);
  EXPECT_EQ(written.extension(), ".nwk");
  // The new name still begins with the original stem and keeps its extension, yet differs from the
  // file already there.
  EXPECT_EQ(written.stem().string().rfind("user", 0), 0u) << written;
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewickFile(written, nullptr));
  EXPECT_EQ(back.NoOfOTUs(), 3);
  EXPECT_EQ(back.FindOtuIndex("x"), -1);
  // None of the remaining names contains the letter x, so finding it anywhere would mean the
  // pruned taxon survived.
  EXPECT_EQ(run.Info.MyUserNewickTree.find('x'), std::string::npos) << run.Info.MyUserNewickTree;
  EXPECT_NE(run.Info.MyUserNewickTree.find(':'), std::string::npos) << "branch lengths lost";
  const auto& important = run.Info.AnalysisSummary->ImportantMessages();
  ASSERT_EQ(important.size(), 1u);
  EXPECT_EQ(important[0],
            "Warning: tree taxon name not found in active data was pruned from the input tree: x");
  std::filesystem::remove(squatter);
  std::filesystem::remove(written);
}

TEST(AnalysisUserTree, MatchingTreeIsTakenAsItIs) {
  TUserTreeRun run;
  const std::string file = run.Tree("same.nwk", "(a,(b,c));");
  // Names match exactly, so the original path is kept, no copy is written and both optional
  // outputs may be null.
  ASSERT_TRUE(run.Info.LoadUserTreeFile(dtdoMLTree, file, false, ttNJ, nullptr, nullptr));
  EXPECT_EQ(run.Info.UserTreeFile, file);
  EXPECT_FALSE(run.Info.UserTreeEdited);
  EXPECT_TRUE(run.Info.AnalysisSummary->ImportantMessages().empty());
  EXPECT_TRUE(run.Questions().empty());
}

TEST(AnalysisUserTree, MismatchOrBadFileAsksHowToGoOn) {
  struct TCase {
    const char* Text;  // null: no such file
    bool Required;
    int Answer;
    const char* Caption;  // of the question; empty: none asked
    bool Result;
    bool EditorUsed;
  };
  // Answer 1000 swaps the user tree for the automatic one, 1001 opens the editor and 1002 makes
  // the load return false. The mismatched tree lacks c and has d instead; the other bad text
  // misses a closing bracket. An absent file goes straight to the editor, with no question, even
  // when a tree is not required.
  const TCase cases[] = {
      {"(a,(b,d));", false, 1000, "Taxa Name Mismatch", true, false},
      {"(a,(b,d));", false, 1002, "Taxa Name Mismatch", false, false},
      {"(a,(b,d));", true, 1001, "Taxa Name Mismatch", true, true},
      {"(a,(b,c);", false, 1000, "Non standard newick file", true, false},
      {"(a,(b,c);", true, 1001, "Non standard newick file", true, true},
      {nullptr, false, 0, "", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text ? c.Text : "no file") + " answer " + std::to_string(c.Answer));
    TUserTreeRun run;
    const std::string file = c.Text ? run.Tree("t.nwk", c.Text) : (run.Folder / "absent.nwk").string();
    // Filled in beforehand so that the later check for an empty name proves the load cleared it.
    run.Info.MyTreePack->TreeFile = file;
    std::vector<TUserTreeEditRequest> asked;
    const TUserTreeEditor previous = SetUserTreeEditor([&](const TUserTreeEditRequest& r) {
      asked.push_back(r);
      TUserTreeEditResult result;
      result.Accepted = true;
      result.SavedTreeFile = "/edited.nwk";
      result.Newick = "((a,b),c);";
      result.Rooted = true;
      return result;
    });
    if (c.Answer) test::RecordingUI().QueueAnswer(c.Answer);
    const bool result = run.Info.LoadUserTreeFile(dtdoMLTree, file, c.Required, ttNJ, nullptr, nullptr);
    // The editor callback refers to the local list of requests, so it must not stay installed
    // after this pass.
    SetUserTreeEditor(previous);
    EXPECT_EQ(result, c.Result);
    const auto questions = run.Questions();
    if (*c.Caption) {
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_EQ(questions[0].Caption, c.Caption);
      std::vector<std::string> buttons = {"Use Topology Editor", "Cancel Analysis"};
      // The automatic choice is offered first, and just when the analysis can do without a user
      // tree.
      if (!c.Required) buttons.insert(buttons.begin(), "Automatic Tree");
      EXPECT_EQ(questions[0].ButtonCaptions, buttons);
    } else {
      EXPECT_TRUE(questions.empty());
    }
    ASSERT_EQ(asked.size(), c.EditorUsed ? 1u : 0u);
    if (c.EditorUsed) {
      EXPECT_EQ(asked[0].TaxonNames.ToVector(), (std::vector<std::string>{"a", "b", "c"}));
      EXPECT_EQ(asked[0].TreeFile, file);
      EXPECT_EQ(run.Info.UserTreeFile, "/edited.nwk");
      EXPECT_EQ(run.Info.MyTreePack->TreeFile, "/edited.nwk");
      EXPECT_EQ(run.Info.MyUserNewickTree, "((a,b),c);");
      EXPECT_TRUE(run.Info.UserTreeRooted);
      EXPECT_TRUE(run.Info.UserTreeEdited);
    } else {
      EXPECT_TRUE(run.Info.UserTreeFile.empty());
      EXPECT_TRUE(run.Info.MyTreePack->TreeFile.empty());
      // Answer 1000 must replace ttUserTree by ttNJ in the pack; after a cancel the pack keeps the
      // type it had.
      EXPECT_EQ(run.Info.MyTreePack->DoesContain(ttNJ), c.Answer == 1000);
      EXPECT_EQ(run.Info.MyTreePack->DoesContain(ttUserTree), c.Answer != 1000);
    }
  }
}

TEST(AnalysisUserTree, TaxaTheEditorRemovedLeaveTheAnalysis) {
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    TUserTreeRun run;
    // The names are kept apart from the taxon records, so a removal has to reach both lists; the
    // checks below compare them entry by entry.
    run.Info.MyOtuNames.AddStrings(std::vector<std::string>{"a", "b", "c"});
    const TUserTreeEditor previous = SetUserTreeEditor([&](const TUserTreeEditRequest&) {
      TUserTreeEditResult result;
      result.Accepted = accepted;
      // Reported in both passes: b must leave the analysis when the edit is accepted, and the list
      // must be ignored when it is not.
      result.RemovedTaxa = {"b"};
      return result;
    });
    // With this placeholder instead of a path the editor opens at once, so no answer is queued.
    const bool result = run.Info.LoadUserTreeFile(dtdoMLTree, NotApplicableStr, true, ttNJ, nullptr, nullptr);
    SetUserTreeEditor(previous);
    EXPECT_EQ(result, accepted);
    const std::vector<std::string> left =
        accepted ? std::vector<std::string>{"a", "c"} : std::vector<std::string>{"a", "b", "c"};
    EXPECT_EQ(run.Info.MyOtuNames.ToVector(), left);
    ASSERT_EQ(run.Info.MyUsedOtuInfos->size(), left.size());
    for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ((*run.Info.MyUsedOtuInfos)[i]->Name, left[i]);
    EXPECT_EQ(run.Info.UserTreePruned, accepted);
  }
}

}  // namespace
}  // namespace kest
