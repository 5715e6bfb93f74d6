// Every action the windows' code looks up by its name is made by the window it looks in: a mistyped or
// renamed name fails here, naming the file and line, instead of a null pointer at run time.
#include <gtest/gtest.h>

#include <QAction>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/TraceEditForm.h"
#include "external/ui/DurIdizaForm.h"
#include "support/ActionLookups.h"
#include "support/ExplorerTestHost.h"
#include "treeexplorer/ui/TreeInputForm.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "tumour/ui/MutationExplorerForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace action_names_test {

class ActionNamesTest : public test::ExplorerTestHost {};

TEST_F(ActionNamesTest, EveryNameLookedUpExistsInItsWindow) {
  TV_SeqDataExplorer* seq = OpenTwoGenes();
  ASSERT_NE(seq, nullptr);
  auto align = std::make_unique<TAlignEditMainForm>();
  auto trace = std::make_unique<TTraceEditForm>();
  auto workflow = std::make_unique<TWorkflowForm>();
  auto tree = std::make_unique<TTreeViewForm>(nullptr, false, true);
  auto treeInput = std::make_unique<TTreeInputForm>();
  auto mutations = std::make_unique<TMutationExplorerForm>(nullptr);
  const std::map<std::string, test::TActionOfWindow> windows = {
      {"AlignEditMainForm", [&](const std::string& n) { return align->FindAction(n); }},
      {"TraceEditForm", [&](const std::string& n) { return trace->FindAction(QString::fromStdString(n)); }},
      {"KestForm", [&](const std::string& n) { return Form->FindAction(QString::fromStdString(n)); }},
      {"SeqDataExplorer", [&](const std::string& n) { return seq->FindAction(n.c_str()); }},
      {"WorkflowForm", [&](const std::string& n) { return workflow->FindAction(n.c_str()); }},
      {"TreeViewForm", [&](const std::string& n) { return tree->FindAction(n.c_str()); }},
      {"TreeInputForm", [&](const std::string& n) { return treeInput->FindAction(n.c_str()); }},
      {"MutationExplorerForm", [&](const std::string& n) { return mutations->FindAction(n.c_str()); }},
  };
  // The browser window's names are checked by the browser's tests, which link it.
  test::ExpectActionsExist(windows, {"KestBrowserForm"});
}

// A name the window lacks stops the program at the lookup, naming the window and the name; FindAction
// answers null for it.
TEST(ActionLookup, AnUnknownNameStopsTheProgramNamingTheWindowAndTheName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    TTreeViewForm tree(nullptr, false, true);
    EXPECT_EQ(tree.FindAction("ActionNoSuchCommand"), nullptr);
    EXPECT_NE(tree.FindAction("ActionInfo"), nullptr);
    EXPECT_DEATH(tree.Action("ActionNoSuchCommand"),
                 "TTreeViewForm: no action named \"ActionNoSuchCommand\"");
  }
  TAlignEditMainForm align;
  EXPECT_EQ(align.FindAction("ActionNoSuchCommand"), nullptr);
  EXPECT_DEATH(align.Action("ActionNoSuchCommand"),
               "TAlignEditMainForm: no action named \"ActionNoSuchCommand\"");
}

}  // namespace action_names_test
}  // namespace kest
