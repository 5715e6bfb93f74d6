#include "support/ActionLookups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace kest::test {

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A window's action named in the program's sources.
struct TActionLookup {
  std::string File;  // relative to the checkout
  int Line = 0;
  std::string Receiver;  // the expression before "->" or "." (empty: the window's own member)
  std::string Name;
};

struct TSourceLine {
  std::string File;
  int Line;
  std::string Text;
};

std::string WindowOfLookup(const TActionLookup& l);

// The lines of src/ read once; a lookup and its name are always on one line there.
const std::vector<TSourceLine>& SourceLines() {
  static const std::vector<TSourceLine> lines = [] {
    const fs::path root(KEST_SOURCE_DIR);
    std::vector<TSourceLine> all;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string file = "src/" + fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path(), std::ios::binary);
      int n = 0;
      for (std::string text; std::getline(in, text);)
        if (++n, text.find("Action") != std::string::npos || text.find("setObjectName") != std::string::npos)
          all.push_back({file, n, text});
    }
    return all;
  }();
  return lines;
}

// The matches of a pattern whose last group is the name, and, with a receiver, the one before it.
std::vector<TActionLookup> Scan(const std::regex& pattern, bool withReceiver) {
  std::vector<TActionLookup> found;
  for (const TSourceLine& line : SourceLines())
    for (std::sregex_iterator it(line.Text.begin(), line.Text.end(), pattern), end; it != end; ++it) {
      std::string receiver = withReceiver ? (*it)[1].str() : std::string();
      while (!receiver.empty() &&
             (receiver.back() == '>' || receiver.back() == '-' || receiver.back() == '.'))
        receiver.pop_back();
      found.push_back({line.File, line.Line, receiver, (*it)[withReceiver ? 2 : 1].str()});
    }
  return found;
}

std::vector<TActionLookup> ActionLookupsInSources() {
  // The word boundary keeps MakeAction("..."), AddAction("...") and the like (which make actions) out;
  // FindAction lookups are walked too (a name made on demand may be missing there).
  static const std::regex lookup(
      R"re((\w+(?:->|\.))?\b(?:Action|FindAction|findChild<QAction\s*\*>)\(\s*(?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\(\s*)?"(\w+)")re");
  return Scan(lookup, true);
}

std::vector<TActionLookup> ActionNameLiterals() {
  static const std::regex literal(R"re((startsWith\(\s*)?"(Action[A-Z0-9]\w*|\w+Action)")re");
  std::set<std::tuple<std::string, int, std::string>> calls;
  for (const TActionLookup& l : ActionLookupsInSources()) calls.insert({l.File, l.Line, l.Name});
  std::vector<TActionLookup> found;
  for (TActionLookup& l : Scan(literal, true)) {
    const bool prefix = !l.Receiver.empty();
    l.Receiver.clear();
    if (!prefix && !calls.count({l.File, l.Line, l.Name}) && !WindowOfLookup(l).empty())
      found.push_back(std::move(l));
  }
  return found;
}

// The window that holds the action: the file's window, or another one where the lookup goes through a
// pointer to it; empty when no window is known for the file.
std::string WindowOfLookup(const TActionLookup& l) {
  // Lookups through a pointer to another window.
  if (StartsWith(l.File, "src/app/KestMainForm") && l.Receiver == "seq") return "SeqDataExplorer";
  if (StartsWith(l.File, "src/tumour/ui/MutationExplorer") && l.Receiver == "sequenceExplorer")
    return "SeqDataExplorer";
  if (l.File == "src/tumour/ui/OstrivaneMainForm.cpp" && l.Receiver == "window") return "TreeViewForm";
  if (l.Receiver == "FTreeViewForm") return "TreeViewForm";
  static const struct {
    const char* Prefix;
    const char* Window;
  } windows[] = {
      {"src/alignment/ui/AlignEdit", "AlignEditMainForm"},
      {"src/alignment/AlignEditRules", "AlignEditMainForm"},
      {"src/alignment/ui/TraceEditForm", "TraceEditForm"},
      {"src/app/KestMainForm", "KestForm"},
      {"src/app/browser/KestBrowserForm", "KestBrowserForm"},
      {"src/explorers/ui/SeqDataExplorer", "SeqDataExplorer"},
      {"src/external/ui/DurIdizaForm", "WorkflowForm"},
      {"src/treeexplorer/ui/TreeViewForm", "TreeViewForm"},
      {"src/treeexplorer/ExplorerViewRules", "TreeViewForm"},
      {"src/treeexplorer/TreeOptionPages", "TreeViewForm"},
      {"src/treeexplorer/ui/TreeInputForm", "TreeInputForm"},
      {"src/tumour/ui/MutationExplorer", "MutationExplorerForm"},
  };
  for (const auto& w : windows)
    if (StartsWith(l.File, w.Prefix)) return w.Window;
  return {};
}

// Whether the lookup's file or another file of its window makes the action under this very name when it is
// missing: a window just opened may not have it yet.
bool MadeOnDemand(const TActionLookup& l) {
  static const std::regex made(R"re(setObjectName\(\s*(?:QStringLiteral\(\s*)?"(\w+)")re");
  static const std::vector<TActionLookup> madeNames = Scan(made, false);
  const std::string window = WindowOfLookup(l);
  for (const TActionLookup& m : madeNames)
    if (m.Name == l.Name && (m.File == l.File || WindowOfLookup(m) == window)) return true;
  return false;
}

}  // namespace

void ExpectActionsExist(const std::map<std::string, TActionOfWindow>& windows,
                        const std::vector<std::string>& elsewhere) {
  const std::set<std::string> skipped(elsewhere.begin(), elsewhere.end());
  std::set<std::string> windowsLookedIn;
  const auto check = [&](const std::vector<TActionLookup>& lookups, const char* how) {
    for (const TActionLookup& l : lookups) {
      const std::string where = l.File + ":" + std::to_string(l.Line) + " " + how + " \"" + l.Name + "\"";
      const std::string window = WindowOfLookup(l);
      if (skipped.count(window)) continue;
      const auto has = windows.find(window);
      if (has == windows.end()) {
        ADD_FAILURE() << where << ", and no window test is known for the file";
        continue;
      }
      windowsLookedIn.insert(window);
      if (MadeOnDemand(l)) continue;
      EXPECT_NE(has->second(l.Name), nullptr)
          << where << " in the " << window << ", which makes no such action";
    }
  };
  check(ActionLookupsInSources(), "looks up");
  // The reading of the sources finds the lookups of every window.
  for (const auto& [window, lookup] : windows) EXPECT_TRUE(windowsLookedIn.count(window)) << window;
  // Names kept in tables and looked up in loops.
  check(ActionNameLiterals(), "names");
}

}  // namespace kest::test
