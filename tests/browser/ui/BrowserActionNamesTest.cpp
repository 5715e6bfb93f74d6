// Every action the browser window's code looks up by its name is one the window makes.
#include <gtest/gtest.h>

#include <memory>

#include "app/browser/KestBrowserForm.h"
#include "support/ActionLookups.h"

namespace kest {
namespace browser_action_names_test {

TEST(BrowserActionNamesTest, EveryNameLookedUpExistsInTheWindow) {
  auto browser = std::make_unique<TKestBrowserFrm>();
  // The other windows are checked by the main window's tests.
  std::vector<std::string> elsewhere = {"AlignEditMainForm", "TraceEditForm",       "KestForm",
                                        "SeqDataExplorer",   "WorkflowForm",        "TreeViewForm",
                                        "TreeInputForm",     "MutationExplorerForm"};
  test::ExpectActionsExist(
      {{"KestBrowserForm", [&](const std::string& n) { return browser->FindAction(n); }}}, elsewhere);
}

}  // namespace browser_action_names_test
}  // namespace kest
