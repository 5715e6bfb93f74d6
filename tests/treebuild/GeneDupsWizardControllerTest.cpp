/*
 * Drives the gene duplication wizard with no user interface. File dialogs are answered from a
 * scripted queue of paths, and errors thrown by a wizard step are turned into text that can be
 * compared. One test walks through failing, cancelled and accepted loads on a single wizard, so
 * its steps depend on their order. The other hands over a tree with species names, runs the
 * prepared thread to its end and reads the result from the callback given to the wizard.
 */
#include <gtest/gtest.h>

#include <deque>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDuplicationThread.h"
#include "treebuild/GeneDuplicationWizard.h"

namespace kest {

namespace {

// Installs its own dialog services while it lives and puts the former ones back when destroyed, so
// one test's script cannot leak into the next. The installed function captures this, so the object
// must stay at its address and outlive the dialogs it answers.
class TScriptedFiles {
 public:
  TScriptedFiles() {
    FPrevious = SetGeneDupsDialogServices(
        {[this](const std::string&, const std::string&, const std::string&, const std::string&) {
           if (Files.empty()) return std::string();
           std::string f = Files.front();
           Files.pop_front();
           return f;
         },
         nullptr, nullptr, nullptr});
  }
  ~TScriptedFiles() { SetGeneDupsDialogServices(FPrevious); }
  std::deque<std::string> Files;

 private:
  TGeneDupsDialogServices FPrevious;
};

// An empty result means that the step threw nothing. Exceptions other than EKestError pass through
// and fail the test.
std::string ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const EKestError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

TEST(GeneDupsWizardControllerTest, LoadFailuresKeepTheWizardWhereItWas) {
  TScriptedFiles script;
  const auto dir = test::MakeTempDir("gdw");
  test::WriteFileBytes(dir / "bad.nwk", "no tree in here\n");
  test::WriteFileBytes(dir / "gene.nwk", "((a,b),c);");
  test::WriteFileBytes(dir / "species.nwk", "((A,B),C);");
  TGeneDuplicationsWizard wizard;
  // Two answers serve three loads: the third call finds the queue empty and gets an empty path.
  script.Files = {(dir / "missing.nwk").string(), (dir / "bad.nwk").string()};
  EXPECT_EQ(ErrorOf([&] { wizard.LoadGeneTree(); }), "The specified gene tree file does not exist");
  EXPECT_EQ(ErrorOf([&] { wizard.LoadGeneTree(); }), "failed to parse gene tree");
  EXPECT_FALSE(wizard.LoadGeneTree());  // a cancelled file dialog
  EXPECT_EQ(wizard.GeneTreeList, nullptr);
  script.Files = {(dir / "gene.nwk").string(), (dir / "species.nwk").string()};
  ASSERT_TRUE(wizard.LoadGeneTree());
  EXPECT_EQ(wizard.AnalysisInfo->DataFilename, (dir / "gene.nwk").string())
      << "the result is named by its tree";
  EXPECT_TRUE(wizard.GeneTreeRooted);  // a bifurcating root
  // No species mapped yet: the species tree cannot be checked.
  test::RecordingUI().Clear();
  EXPECT_FALSE(wizard.LoadSpeciesTree());
  EXPECT_EQ(test::RecordingUI().LastText(), "Failed to validate the provided species tree: ");
  EXPECT_FALSE(wizard.GetUsedSpeciesTree());
  // A species tree whose root is unknown is refused at launch rather than failing in the search.
  wizard.SetUsedSpeciesTree(true);
  EXPECT_EQ(ErrorOf([&] { wizard.PrepareThread(); }), "Please set the root of the species tree");
}

TEST(GeneDupsWizardControllerTest, RootedTreeFromATreeExplorerGoesBackToItsWindow) {
  auto info = std::make_unique<TAnalysisInfo>();
  auto trees = std::make_unique<TTreeList>();
  ASSERT_TRUE(trees->ImportFromNewick("((a1,a2),b1);", nullptr));
  for (const auto& [taxon, species] : std::vector<std::pair<std::string, std::string>>{
           {"a1", "Homo sapiens"}, {"a2", "homo sapiens"}, {"b1", "Mus musculus"}})
    trees->SetSpeciesName(species, taxon);
  info->SetMyOriTreeList(std::move(trees));
  TGeneDuplicationsWizard wizard;
  std::vector<bool> flags;
  // Three taxa make a rooted tree of five nodes, 0 to 2 for the leaves and 3 and 4 inside, hence
  // the bound of 5.
  wizard.SetFromTreeExplorer(std::move(info), [&](const TTreeData& tree) {
    for (int32_t v = 0; v < 5; ++v) flags.push_back(tree.GetIsGeneDupEvent(v));
  });
  EXPECT_EQ(wizard.SpeciesMap.Count(), 3);
  EXPECT_TRUE(wizard.GeneTreeRooted);
  std::unique_ptr<TGeneDuplicationThread> thread = wizard.PrepareThread();
  EXPECT_FALSE(thread->ShowInNewWindow);
  ASSERT_TRUE(thread->Start());
  thread->WaitFor();
  // The queued calls must run before flags is read, because the thread's end alone does not
  // promise that the callback has run.
  test::RecordingUI().ProcessQueuedCalls();
  EXPECT_TRUE(thread->SearchSucceeded);
  // The two a-genes are of one species whatever the letter case: their node (3) is the duplication.
  EXPECT_EQ(flags, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(wizard.AnalysisInfo, nullptr);
}

}  // namespace kest
