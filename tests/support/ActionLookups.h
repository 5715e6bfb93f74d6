#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;

namespace kest::test {

// A window's action looked up by its object name in the program's sources.
struct TActionLookup {
  std::string File;  // relative to the source folder
  int Line = 0;
  std::string Receiver;  // the expression before "->" or "." (empty: the window's own member)
  std::string Name;
};

// Every lookup by a literal name in src/: `Action("Name")` and `findChild<QAction*>("Name")` in any spelling
// of the literal, read at test time so that no list of names is kept by hand.
std::vector<TActionLookup> ActionLookupsInSources();

// Every literal shaped like an action's name ("ActionX", "XAction") in the files of a window, the tables of
// names that the window's code looks up in a loop among them.
std::vector<TActionLookup> ActionNameLiterals();

// The window that holds the action a lookup names: the file's window, or another one where the lookup goes
// through a pointer to it. Empty when no window is known for the file, which the tests report.
std::string WindowOfLookup(const TActionLookup& lookup);

// Whether the file that looks the name up makes the action itself when it is missing.
bool MadeOnDemand(const TActionLookup& lookup);

// The action of this name in a window, or null.
using TActionOfWindow = std::function<QAction*(const std::string& name)>;

// Checks every lookup and table name of the given windows (by WindowOfLookup's names) against the real
// windows, and that every lookup in src/ belongs to one of them or to `elsewhere`.
void ExpectActionsExist(const std::map<std::string, TActionOfWindow>& windows,
                        const std::vector<std::string>& elsewhere);

}  // namespace kest::test
