// The gene-duplication wizard from the main window's menu, offscreen with real clicks: file dialogs and the
// rooting window are scripted, the tree explorer that shows the result is a recording stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDuplicationWizard.h"
#include "treebuild/SpeciesMap.h"
#include "treebuild/ui/CleanSpeciesNamesDlg.h"
#include "treebuild/ui/GeneDuplicationWizardForm.h"
#include "treebuild/ui/SpeciesMapDlg.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Keeps messages and errors in the order they were logged and drops other kinds of entry, so a
// test can compare the whole list.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "message" || s.Kind == "error") texts.push_back(s.Text);
  return texts;
}

// Shared setup for the wizard tests. Each outside service the wizard calls is replaced by a
// callback that records the request in a member and answers from another member. A test therefore
// fills Files, RootWith or the answer queue first, then clicks, then reads Titles, RootingAsked or
// Result.
class GeneDupsWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Dir = test::MakeTempDir("genedups");
    RegisterGeneDupsWizard();
    // The four callbacks are, in order, choosing a file to open, choosing a file to save, reading
    // the clipboard and writing it. The setter returns the former set, which TearDown puts back.
    PreviousDialogs = SetGeneDupsDialogServices(
        {[this](const std::string& title, const std::string&, const std::string&, const std::string&) {
           Titles.push_back(title);
           // With no file queued the dialog answers with an empty path instead of failing on an
           // empty deque.
           if (Files.empty()) return std::string();
           std::string f = Files.front();
           Files.pop_front();
           return f;
         },
         [this](const std::string& title, const std::string&) {
           Titles.push_back(title);
           return SaveTo;
         },
         [this] { return Clipboard; }, [this](const std::string& text) { Clipboard = text; }});
    PreviousRooting = RegisterGeneDupsRootingWindow([this](TGeneDupsRootingRequest& r) {
      // Recorded before the RootWith check, so a cancelled request counts as asked too.
      RootingAsked.push_back(r.IsGeneTree);
      if (!RootWith) return false;
      r.Rooted = RootWith(*r.Trees);
      // Node number counted from 1: a rooted tree of n taxa has 2n - 1 nodes and the root is the
      // last, so 3 taxa give 5.
      r.ChosenRootNodeNo = 2 * r.Trees->GetNoOfOTUs() - 1;
      return true;
    });
    // The callback takes ownership of the finished analysis; a non-null Result is the signal that
    // WaitForResult looks for.
    PreviousTree =
        RegisterGeneDupsTreeWindow([this](std::unique_ptr<TAnalysisInfo> info) { Result = std::move(info); });
    Form.show();
    // Mouse clicks need a window that is really on screen, so the test does not go on before the
    // form is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  }
  void TearDown() override {
    // Saves may still be running in the background, so they are finished before the windows and
    // services are taken down.
    WaitForSpeciesMapSaves();
    // The wizards are top-level windows that Form does not delete here. topLevelWidgets returns a
    // copy of the list, so deleting inside the loop does not disturb it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TGDWizardForm*>(w)) delete w;
    // The installed callbacks capture this, so they must be replaced before the fixture is
    // destroyed.
    SetGeneDupsDialogServices(PreviousDialogs);
    RegisterGeneDupsRootingWindow(PreviousRooting);
    RegisterGeneDupsTreeWindow(PreviousTree);
  }

  // Puts an input file in the temporary directory and returns its path, ready to be queued in
  // Files.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = Dir / name;
    test::WriteFileBytes(p, text);
    return p;
  }

  TGDWizardForm* OpenWizard() {
    // The command is offered in analyze mode only.
    if (IsPrototyperMode()) Form.AnalyzeBtnClick();
    // Goes through the real menu, so the registration of the command is exercised as well.
    test::ClickThrough(Form.menuBar(), "Analysis", {"User Tree", "Find Gene Duplications"});
    // The menu command returns no pointer, so the new wizard is looked up among the top-level
    // windows. Hidden ones are skipped because a wizard from an earlier run may still exist. The
    // result is null if none is showing.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TGDWizardForm*>(w); f && f->isVisible()) return f;
    return nullptr;
  }

  // Sends a mouse event instead of calling the slot, so a disabled button ignores it just as it
  // would for a user.
  static void Click(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  // Gives every taxon its species in the map dialog from a file, then saves.
  void MapFrom(TGDWizardForm& wizard, const fs::path& mapFile) {
    // The file and the modal handler must both be in place before the click below, because that
    // click does not return until the dialog has closed.
    Files.push_back(mapFile.string());
    test::WhenModal<TSpeciesMapDlg>([](TSpeciesMapDlg* dlg) {
      dlg->ImportDataAction->trigger();
      QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
    });
    Click(wizard.MapSpeciesNamesBtn);
  }

  // The result is delivered through the event loop, so events have to be processed while waiting.
  // Returns false if nothing arrives within the limit.
  bool WaitForResult() {
    return test::ProcessEventsUntil([this] { return Result != nullptr; }, 10000);
  }

  // Dereferences Result, so call it after WaitForResult has succeeded.
  std::vector<std::string> Settings() const { return Result->AnalysisSummary->AnalysisSettings().ToVector(); }

  // Declared before Form so that it is in place when the form is built and outlives it.
  test::TAnsweringQtUI Ui;
  TKestForm Form{QStringList{"kest"}};
  fs::path Dir;
  // Used up from the front, one entry for each open-file request, so tests queue files in the
  // order the wizard will ask.
  std::deque<std::string> Files;
  std::vector<std::string> Titles;
  std::string SaveTo, Clipboard;
  std::vector<bool> RootingAsked;
  // Left empty, it makes the rooting window report a cancel.
  std::function<std::unique_ptr<TTreeData>(const TTreeList&)> RootWith;
  std::unique_ptr<TAnalysisInfo> Result;
  TGeneDupsDialogServices PreviousDialogs;
  TGeneDupsRootingWindow PreviousRooting;
  TGeneDupsTreeWindow PreviousTree;
};

// Leaf sets (by taxon name) of the flagged nodes of a result tree.
std::vector<std::vector<std::string>> FlaggedClusters(const TTreeList& list, int index, bool dups) {
  const TTreeData& t = *list.GetItems(index);
  const int32_t n = t.NoOfOTUs();
  std::vector<std::vector<std::string>> out;
  // Numbers below n are leaves and the rest are inner nodes, stored from index 0. With 5 taxa v
  // runs from 0 to 8, and v = 7 is read as GetNode(2).
  for (int32_t v = 0; v < 2 * n - 1; ++v) {
    if (!(dups ? t.GetIsGeneDupEvent(v) : t.GetIsSpeciationEvent(v))) continue;
    std::vector<std::string> leaves;
    // Walks the subtree with an explicit stack. Leaves come out in no useful order, which is why
    // they are sorted afterwards.
    std::vector<int32_t> stack{v};
    while (!stack.empty()) {
      const int32_t x = stack.back();
      stack.pop_back();
      if (x < n)
        leaves.push_back(list.GetOTUName(x));
      else
        stack.insert(stack.end(), {t.GetNode(x - n).des1, t.GetNode(x - n).des2});
    }
    std::sort(leaves.begin(), leaves.end());
    out.push_back(leaves);
  }
  // Sorting the clusters as well makes the result independent of how the nodes are numbered.
  std::sort(out.begin(), out.end());
  return out;
}

// Step numbers do not follow the order of use. The path is 0 (gene tree), 2 (species map), 1
// (species tree), 3 (root the gene tree), 4 (root the species tree) and 5 (launch), and steps that
// are not needed are passed over.
TEST_F(GeneDupsWizard, UnrootedGeneTreeAgainstASpeciesTreeFromTheMenu) {
  const fs::path gene = Write("gene.nwk", "((human1,mouse1),(human2,chimp1),rat1);");
  // HUMAN1 and the lower-case homo sapiens check that names match regardless of case. The trailing
  // 12 is there to be cleaned off, and the six x names are one more than the warning will list.
  const fs::path map =
      Write("map.txt",
            "HUMAN1=Homo sapiens 12\nmouse1=Mus musculus\nhuman2=homo sapiens\nchimp1=Pan troglodytes\n"
            "rat1=Rattus norvegicus\nx1=a\nx2=a\nx3=a\nx4=a\nx5=a\nx6=a\n");
  const fs::path lacking = Write("lacking.nwk", "((Homo_sapiens,Pan_troglodytes),Mus_musculus);");
  // Underscores in unquoted Newick names stand for spaces, so these match the species names of the
  // map.
  const fs::path species =
      Write("species.nwk", "((Homo_sapiens,Pan_troglodytes),(Mus_musculus,Rattus_norvegicus));");
  TGDWizardForm* wizard = OpenWizard();
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->Step(), 0);
  // A later step's button does nothing before its turn.
  Click(wizard->MapSpeciesNamesBtn);
  EXPECT_EQ(wizard->Step(), 0);
  Files.push_back(gene.string());
  Click(wizard->LoadGeneTreeBtn);
  ASSERT_EQ(wizard->Step(), 2);
  EXPECT_EQ(Titles.back(), "Please select the gene tree file in which to search for gene duplications");
  test::Screenshot(*wizard, "genedups_wizard_map_step.png");

  Files.push_back(map.string());
  // Set inside the modal handler and checked after it. If the dialog never opened, the
  // expectations in the handler would be skipped without a sound, and this flag catches that.
  bool sawMissing = false;
  test::WhenModal<TSpeciesMapDlg>([&](TSpeciesMapDlg* dlg) {
    EXPECT_EQ(dlg->DrawGrid->rowCount(), 5);
    // Save with blank species is refused and the dialog stays.
    QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
    sawMissing = RecordingUI().LastText() == "All taxa require a species name" && dlg->isVisible();
    dlg->ImportDataAction->trigger();
    // Six unknown names were imported and five are listed; the known ones are still taken over, as
    // the next check shows.
    EXPECT_EQ(
        RecordingUI().LastText(),
        "Some imported names were not found in the active data: \r\n   x1\r\n   x2\r\n   x3\r\n   x4\r\n"
        "   x5\r\nOnly the first 5 anomolies are shown");
    EXPECT_EQ(dlg->DrawGrid->item(0, 1)->text().toStdString(), "Homo sapiens 12");
    // Clean the strain number off every species.
    dlg->SelectAllActionExecute();
    dlg->CleanSpeciesNamesAction->trigger();
    ASSERT_TRUE(dlg->CleanDlg->isVisible());
    dlg->CleanDlg->StripNumericTokensCheckbox->setChecked(true);
    // Button1 applies the chosen cleaning and leaves the cleaning dialog open; Button2 further
    // down closes it after asking whether to keep the changes.
    QTest::mouseClick(dlg->CleanDlg->Button1, Qt::LeftButton);
    EXPECT_EQ(dlg->DrawGrid->item(0, 1)->text().toStdString(), "Homo sapiens");
    // The answer has to be queued first, since the question is asked during the click that
    // follows.
    RecordingUI().QueueAnswer(mrYes);  // keep the changes
    QTest::mouseClick(dlg->CleanDlg->Button2, Qt::LeftButton);
    EXPECT_FALSE(dlg->CleanDlg->isVisible());
    // A search hit and a selection for the picture.
    dlg->SearchEdit->setText("mus");
    QTest::mouseClick(dlg->SearchDownBtn, Qt::LeftButton);
    // Row 1 is mouse1, found through its species Mus musculus: the taxon name itself does not
    // contain "mus", and the case differs.
    EXPECT_EQ(dlg->DrawGrid->currentRow(), 1);
    dlg->DrawGrid->setRangeSelected(QTableWidgetSelectionRange(2, 0, 3, 1), true);
    test::Screenshot(*dlg, "genedups_species_map.png");
    QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
  });
  Click(wizard->MapSpeciesNamesBtn);
  EXPECT_TRUE(sawMissing);
  ASSERT_EQ(wizard->Step(), 1);
  EXPECT_TRUE(wizard->SkipSpTreeBtn->isVisible());

  Files.push_back(lacking.string());
  Click(wizard->LoadSpeciesTreeBtn);
  // A species tree that lacks a mapped species is refused. The wizard stays at step 1 with the
  // load action enabled, so another file can be tried at once.
  EXPECT_EQ(RecordingUI().LastText(),
            "A species from the gene tree is not found in the species tree: Rattus norvegicus");
  ASSERT_EQ(wizard->Step(), 1);
  EXPECT_TRUE(wizard->LoadSpeciesTreeAction->isEnabled());
  Files.push_back(species.string());
  Click(wizard->LoadSpeciesTreeBtn);
  ASSERT_EQ(wizard->Step(), 3);  // the gene tree has no root yet
  Click(wizard->SkipRootGeneTreeBtn);
  ASSERT_EQ(wizard->Step(), 5);  // the species tree came rooted
  Click(wizard->LaunchAnalysisBtn);
  ASSERT_TRUE(WaitForResult());

  // Of the seven rootings only the one between (human1,mouse1) and the rest needs a single duplication.
  const TTreeList& trees = *Result->MyOriTreeList;
  ASSERT_EQ(trees.GetCount(), 1);
  EXPECT_TRUE(trees.isRooted);
  // With the root there, (human1,mouse1) and ((human2,chimp1),rat1) both reach back to the root of
  // the species tree. Their parent maps to that same node, so it is a duplication. Each of the
  // three groups below it maps higher than both of its children, so those are speciations.
  const std::vector<std::vector<std::string>> dups = {{"chimp1", "human1", "human2", "mouse1", "rat1"}};
  const std::vector<std::vector<std::string>> specs = {
      {"chimp1", "human2"}, {"chimp1", "human2", "rat1"}, {"human1", "mouse1"}};
  EXPECT_EQ(FlaggedClusters(trees, 0, true), dups);
  EXPECT_EQ(FlaggedClusters(trees, 0, false), specs);
  EXPECT_EQ(Settings(), (std::vector<std::string>{"Gene Tree is Rooted=False", "Using Species Tree=True"}));
  EXPECT_EQ(Result->GeneDups().NumGeneDups, 1);
  // The map was saved for the next run, cleaned species included.
  WaitForSpeciesMapSaves();
  const std::vector<std::string> saved = ReadSpeciesMapLines(SavedSpeciesMapPath());
  // The key is the taxon's own spelling, not the HUMAN1 of the imported file, and the 12 is gone.
  EXPECT_NE(std::find(saved.begin(), saved.end(), "human1=Homo sapiens"), saved.end());
}

TEST_F(GeneDupsWizard, StepTransitionsSkipsAndRootingWindows) {
  // Two children at the outermost level make a tree rooted; three, as in the next file, leave it
  // unrooted.
  const fs::path rooted = Write("rooted.nwk", "((h1,h2),m1);");
  const fs::path unrooted = Write("unrooted.nwk", "(h1,h2,m1);");
  const fs::path map = Write("map.txt", "h1=Homo\nh2=Homo\nm1=Mus\n");
  const fs::path openSpecies = Write("species.nwk", "(Homo,Mus,Rattus);");

  // A rooted gene tree: skipping the species tree goes straight to the launch.
  TGDWizardForm* wizard = OpenWizard();
  ASSERT_NE(wizard, nullptr);
  Files.push_back(rooted.string());
  Click(wizard->LoadGeneTreeBtn);
  MapFrom(*wizard, map);
  ASSERT_EQ(wizard->Step(), 1);
  Click(wizard->SkipSpTreeBtn);
  ASSERT_EQ(wizard->Step(), 5);
  Click(wizard->LaunchAnalysisBtn);
  ASSERT_TRUE(WaitForResult());
  // Without a species tree, a node is flagged when its two sides share a species: h1 and h2 are
  // both Homo, while the root splits Homo from Mus. No speciations are marked in this mode.
  EXPECT_EQ(FlaggedClusters(*Result->MyOriTreeList, 0, true),
            (std::vector<std::vector<std::string>>{{"h1", "h2"}}));
  EXPECT_TRUE(FlaggedClusters(*Result->MyOriTreeList, 0, false).empty());
  EXPECT_EQ(Settings(), (std::vector<std::string>{"Gene Tree is Rooted=True", "Using Species Tree=False"}));
  // Otherwise the next WaitForResult would return at once with this run's result.
  Result.reset();

  // An unrooted gene tree and an unrooted species tree: both roots come from rooting windows, and the
  // species tree's root cannot be skipped.
  wizard = OpenWizard();
  ASSERT_NE(wizard, nullptr);
  Files.push_back(unrooted.string());
  Click(wizard->LoadGeneTreeBtn);
  MapFrom(*wizard, map);
  Files.push_back(openSpecies.string());
  Click(wizard->LoadSpeciesTreeBtn);
  ASSERT_EQ(wizard->Step(), 3);
  // Without a root the rooting window is cancelled: the step stays and can be tried again.
  Click(wizard->RootGeneTreeBtn);
  ASSERT_EQ(wizard->Step(), 3);
  EXPECT_TRUE(wizard->RootGeneTreeAction->isEnabled());
  // Root each tree on its first taxon's branch.
  RootWith = [](const TTreeList&) {
    auto t = std::make_unique<TTreeData>(3, false, false, false);
    // Inner node 0, which is node 3 overall, joins leaves 1 and 2; inner node 1 is the root and
    // joins leaf 0 to node 3. The same shape gives (h1,(h2,m1)) and (Homo,(Mus,Rattus)).
    t->SetNode(0, 1, 2);
    t->SetNode(1, 0, 3);
    return t;
  };
  Click(wizard->RootGeneTreeBtn);
  ASSERT_EQ(wizard->Step(), 4);
  // Empties the log so that the refused skip below must account for the one message in it.
  RecordingUI().Clear();
  Click(wizard->SkipRootSpTreeBtn);
  EXPECT_EQ(wizard->Step(), 4);
  EXPECT_EQ(Texts(),
            std::vector<std::string>{
                "The species tree is not rooted. Please set the root of the species tree to use it."});
  Click(wizard->RootSpeciesTreeBtn);
  ASSERT_EQ(wizard->Step(), 5);
  // The first entry is the cancelled attempt on the gene tree, the second its retry, and the last
  // the species tree.
  EXPECT_EQ(RootingAsked, (std::vector<bool>{true, true, false}));
  Click(wizard->LaunchAnalysisBtn);
  ASSERT_TRUE(WaitForResult());
  // Rooted (h1,(h2,m1)) against (homo,(mus,rattus)): the root is a duplication, (h2,m1) a speciation.
  const TTreeList& trees = *Result->MyOriTreeList;
  // h2 and m1 map to Homo and Mus, whose common ancestor is the species root, so their node is a
  // speciation. The gene root maps to the same species node as that child, which makes it a
  // duplication.
  EXPECT_EQ(FlaggedClusters(trees, 0, true), (std::vector<std::vector<std::string>>{{"h1", "h2", "m1"}}));
  EXPECT_EQ(FlaggedClusters(trees, 0, false), (std::vector<std::vector<std::string>>{{"h2", "m1"}}));
  // The gene tree counts as rooted although its file was not, because the rooting window supplied
  // a root.
  EXPECT_EQ(Settings(), (std::vector<std::string>{"Gene Tree is Rooted=True", "Using Species Tree=True"}));
}

TEST_F(GeneDupsWizard, CleaningDialogCasesOnTheSpeciesMap) {
  // Choose ticks the option under test, Before and After are the species text around the cleaning,
  // and an empty Message means that no message may appear.
  struct TCase {
    const char* Name;
    std::function<void(TCleanSpNamesDlg&)> Choose;
    std::string Before, After, Message;
  };
  // Pointers to members let one helper serve each option. The edit pointer is null for options
  // that take no text.
  const auto check = [](QCheckBox* TCleanSpNamesDlg::*box, QLineEdit* TCleanSpNamesDlg::*edit,
                        const char* text) {
    // Captures by value because the returned function is called after check has ended.
    return [box, edit, text](TCleanSpNamesDlg& d) {
      (d.*box)->setChecked(true);
      if (edit) (d.*edit)->setText(text);
    };
  };
  using D = TCleanSpNamesDlg;
  // Cleaning drops whole space-separated words: "sap" removes all of "sapiens", and "^st" matches
  // at the start of the word "strain7", not of the whole name. Text matching respects case, so
  // "Sapiens" stays, and takes "a.b" literally, so "axb" stays where a regular expression would
  // have removed it. The last four cases give unusable input: a message appears and the species
  // text is left as it was.
  const std::vector<TCase> cases = {
      {"numbers", check(&D::StripNumericTokensCheckbox, nullptr, ""), "Homo sapiens 12", "Homo sapiens", ""},
      {"non-alphanumeric", check(&D::StripNonAlphaNumericCheckBox, nullptr, ""), "Mus musculus (house)",
       "Mus musculus", ""},
      {"text", check(&D::StripTextCheckBox, &D::StripByTextEdit, "sap"), "Homo sapiens", "Homo", ""},
      {"text, other case", check(&D::StripTextCheckBox, &D::StripByTextEdit, "sap"), "Homo Sapiens",
       "Homo Sapiens", ""},
      {"literal text", check(&D::StripTextCheckBox, &D::StripByTextEdit, "a.b"), "xa.b axb", "axb", ""},
      {"max tokens", check(&D::MaxTokensCheckbox, &D::MaxTokensEdit, "2"), "Canis lupus familiaris",
       "Canis lupus", ""},
      {"regex", check(&D::StripByRegexCheckBox, &D::StripByRegexEdit, "^st"), "E coli strain7", "E coli", ""},
      {"no text", check(&D::StripTextCheckBox, &D::StripByTextEdit, " "), "a 1", "a 1",
       "To use the text option, please provide some text"},
      {"no regex", check(&D::StripByRegexCheckBox, &D::StripByRegexEdit, ""), "a 1", "a 1",
       "To use the regex option, please provide a regular expression"},
      {"zero tokens", check(&D::MaxTokensCheckbox, &D::MaxTokensEdit, "0"), "a 1", "a 1",
       "To use the max tokens option, please provide a positive integer value"},
      {"bad regex", check(&D::StripByRegexCheckBox, &D::StripByRegexEdit, "(x"), "a 1", "a 1",
       "Invalid regular expression \"(x\" at offset 2: missing closing parenthesis"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    TSpeciesMapDlg dlg;
    dlg.SetTaxaNames({"t1"});
    dlg.DrawGrid->item(0, 1)->setText(QString::fromStdString(c.Before));  // as typed into the cell
    dlg.show();
    dlg.SelectAllActionExecute();
    dlg.CleanSpeciesNamesAction->trigger();
    // Clears each option first, so the case's own choice is the one in force whatever the dialog
    // starts with.
    for (QCheckBox* b : {dlg.CleanDlg->StripNumericTokensCheckbox, dlg.CleanDlg->StripNonAlphaNumericCheckBox,
                         dlg.CleanDlg->StripTextCheckBox, dlg.CleanDlg->StripByRegexCheckBox,
                         dlg.CleanDlg->MaxTokensCheckbox})
      b->setChecked(false);
    c.Choose(*dlg.CleanDlg);
    QTest::mouseClick(dlg.CleanDlg->Button1, Qt::LeftButton);
    // The model and the grid hold the species separately, so both are checked for the cleaned
    // text.
    EXPECT_EQ(dlg.Model.Species[0], c.After);
    EXPECT_EQ(dlg.DrawGrid->item(0, 1)->text().toStdString(), c.After);
    EXPECT_EQ(Texts(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
    // Marks the map as unchanged before the dialog is destroyed at the end of the pass.
    dlg.IsModified = false;
    dlg.CleanDlg->hide();
  }
}

}  // namespace
}  // namespace kest
