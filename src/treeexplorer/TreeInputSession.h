#pragma once
// What the tree editor keeps of a finished tree: the Newick text and the name map in one line of text, the
// list of recent trees those lines make, and the names the entries get.
#include <string>
#include <utility>
#include <vector>

namespace kest {

struct TNamePair {
  std::string Name, Value;
  bool operator==(const TNamePair&) const = default;
};

// "name=value" split at the first "="; a line without one is a name with an empty value.
TNamePair NamePairOf(const std::string& line);

class TTreeInputSession {
 public:
  std::string Newick;
  std::vector<TNamePair> NameMap;
  // Every name maps to itself.
  void SetNameMap(const std::vector<std::string>& names);
  // "newick">"^name=value^+^name=value^" with double quotes doubled inside and carets doubled inside the
  // pairs, so that quoted labels and odd names come back as written.
  std::string SaveToString() const;
  // Raises "Invalid or corrupt session" unless the text splits into the two parts.
  void LoadFromString(const std::string& text);
};

// The recent trees, one "name=session" line each in the order added; names compare ignoring case.
class TRecentTrees {
 public:
  std::vector<TNamePair> Entries;
  int IndexOf(const std::string& name) const;
  // Adds the entry, or replaces the session of the entry of that name.
  void Set(const std::string& name, const std::string& session);
  // A missing file gives an empty list.
  void LoadFromFile(const std::string& fileName);
  // Nothing when the list is empty; raises when the file cannot be written.
  void SaveToFile(const std::string& fileName) const;
};

// The name of a new entry for a tree of the given title: the title cut at "(edited)" and "::", numbered
// "::n" while an entry of that name (or that name with " (edited)") exists, " (edited)" appended for a
// changed tree or one whose title said so. The cut title is written back, as the window keeps it.
std::string NewRecentTreeName(const TRecentTrees& recent, std::string& title, bool modified);

}  // namespace kest
