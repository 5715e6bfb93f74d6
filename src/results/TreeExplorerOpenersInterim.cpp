// Stand-in openers until the tree display set-up replaces this file: the result trees in a plain tree
// explorer, text results in the text editor.
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "core/StringList.h"
#include "results/TreeExplorerOpeners.h"
#include "shell/WindowFactories.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// Takes the tree list out of the analysis, which is freed on return, so the list alone lives on in
// the window. A null info or an analysis without a tree list opens nothing.
void OpenTrees(std::unique_ptr<TAnalysisInfo> info, const std::string& caption) {
  if (!info || !info->MyOriTreeList) return;
  std::shared_ptr<TTreeList> trees(info->MyOriTreeList.release());
  // The analysis supplies leaf names only when the list brings none of its own. This must come
  // before the list is moved into the window.
  if (trees->OTUNames.Count() == 0) trees->AssignOtuNames(info->MyOtuNames);
  OpenTreeListInWindow(std::move(trees), caption);
}

// The caption serves both as the window's title and as its one line of text; the analysis is freed
// on return.
void OpenText(std::unique_ptr<TAnalysisInfo> info, const std::string& caption) {
  if (!info) return;
  TStringList lines;
  lines.Add(caption);
  OpenStringListInEditor(&lines, caption);
}

}  // namespace

void ShowDistTree(std::unique_ptr<TAnalysisInfo> info) {
  OpenTrees(std::move(info), "Distance tree");
}
void ShowDistBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  OpenTrees(std::move(info), "Distance bootstrap tree");
}
void ShowParsimonyTree(std::unique_ptr<TAnalysisInfo> info) {
  OpenTrees(std::move(info), "Parsimony tree");
}
void ShowParsimonyBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  OpenTrees(std::move(info), "Parsimony bootstrap tree");
}
void ShowMLTree(std::unique_ptr<TAnalysisInfo> info) {
  OpenTrees(std::move(info), "Likelihood tree");
}
bool ShowMLBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  // ValidReps of 1 returns false and opens no window, while 2 is enough to go on.
  if (!info || info->ValidReps < 2) return false;
  OpenTrees(std::move(info), "Likelihood bootstrap tree");
  return true;
}
void ShowClockTest(std::unique_ptr<TAnalysisInfo> info) {
  OpenText(std::move(info), "Molecular clock test");
}
void ShowSiteRates(std::unique_ptr<TAnalysisInfo> info) {
  OpenText(std::move(info), "Site rates");
}
void ShowSubstitutionPattern(std::unique_ptr<TAnalysisInfo> info) {
  OpenText(std::move(info), "Substitution pattern");
}

}  // namespace kest
