#pragma once
// The topology editor as the user-tree step of an analysis sees it: the tree explorer's window installs the
// editor; without one the step reports that none is available.
#include <functional>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest {

struct TUserTreeEditRequest {
  TStringList TaxonNames;  // of the analysis, in order
  std::string TreeFile;    // empty: start from the taxa alone
};

struct TUserTreeEditResult {
  bool Accepted = false;  // closed with OK
  std::string SavedTreeFile;
  std::string Newick;
  bool Rooted = false;
  // Taxa the user took out of the tree, and whether names were changed.
  std::vector<std::string> RemovedTaxa;
  bool NamesChanged = false;
};

using TUserTreeEditor = std::function<TUserTreeEditResult(const TUserTreeEditRequest& request)>;
// Returns the editor installed before.
TUserTreeEditor SetUserTreeEditor(TUserTreeEditor editor);

}  // namespace kest
