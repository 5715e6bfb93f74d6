#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;

namespace kest::test {

// The action of this name in a window, or null.
using TActionOfWindow = std::function<QAction*(const std::string& name)>;

// Reads src/ at test time (so that no list of names is kept by hand) for every action looked up by a literal
// name (`Action("Name")`, `FindAction("Name")`, `findChild<QAction*>("Name")`) and every name shaped like one
// ("ActionX", "XAction") in a window's tables, and checks each against the real window it names (windows are
// keyed as the table in ActionLookups.cpp has them). A lookup in a file of no known window fails, unless its
// window is `elsewhere`.
void ExpectActionsExist(const std::map<std::string, TActionOfWindow>& windows,
                        const std::vector<std::string>& elsewhere);

}  // namespace kest::test
