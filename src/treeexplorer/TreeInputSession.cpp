/*
 * Turns a tree and its name map into one line of text and back, and keeps a list of such lines as
 * the recent trees. A session is quoted on two levels, so that the separators of the map do not
 * clash with those around it. The recent list stores each session as the value of a "name=session"
 * line, and NewRecentTreeName finds a free name before Set stores it.
 */
#include "treeexplorer/TreeInputSession.h"

#include <fstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"

namespace kest {

// Only the first "=" splits, so "x=b=c" gives the name "x" and the value "b=c". Recent entries
// depend on this, as a session contains "=" itself.
TNamePair NamePairOf(const std::string& line) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return {line, ""};
  return {line.substr(0, eq), line.substr(eq + 1)};
}

void TTreeInputSession::SetNameMap(const std::vector<std::string>& names) {
  NameMap.clear();
  for (const std::string& s : names) NameMap.push_back({s, s});
}

// The tree (A,B); with A mapped to A and B unmapped becomes "(A,B);">"^A=A^+^B=^".
std::string TTreeInputSession::SaveToString() const {
  std::string pairs;
  for (size_t i = 0; i < NameMap.size(); ++i) {
    if (i > 0) pairs += '+';
    pairs += QuotedStr(NameMap[i].Name + "=" + NameMap[i].Value, '^');
  }
  return QuotedStr(Newick, '"') + ">" + QuotedStr(pairs, '"');
}

void TTreeInputSession::LoadFromString(const std::string& text) {
  TStringList parts;
  parts.QuoteChar = '"';
  parts.Delimiter = '>';
  parts.SetDelimitedText(text);
  // The check comes before any assignment, so refused text leaves the session unchanged.
  if (parts.Count() != 2) throw EKestError("Invalid or corrupt session");
  Newick = parts[0];
  NameMap.clear();
  TStringList pairs;
  pairs.QuoteChar = '^';
  pairs.Delimiter = '+';
  pairs.SetDelimitedText(parts[1]);
  for (const std::string& line : pairs) {
    NameMap.push_back(NamePairOf(line));
  }
}

int TRecentTrees::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (SameText(Entries[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// An entry whose name differs only in letter case is overwritten and keeps its place and spelling.
void TRecentTrees::Set(const std::string& name, const std::string& session) {
  const int i = IndexOf(name);
  if (i >= 0)
    Entries[static_cast<size_t>(i)].Value = session;
  else
    Entries.push_back({name, session});
}

void TRecentTrees::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // If the file cannot be opened, the current entries stay.
  if (!in) return;
  Entries.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Entries.push_back(NamePairOf(line));
  }
}

void TRecentTrees::SaveToFile(const std::string& fileName) const {
  // An empty list writes nothing, so a file already there is left as it is.
  if (Entries.empty()) return;
  std::string text;
  for (const TNamePair& e : Entries) text += e.Name + '=' + e.Value + '\n';
  WriteFileAtomically(fileName, text);
}

std::string NewRecentTreeName(const TRecentTrees& recent, std::string& title, bool modified) {
  std::string name = title;
  bool edited = false;
  if (const size_t at = title.find("(edited)"); at != std::string::npos) {
    title = TrimRight(title.substr(0, at));
    edited = true;
  }
  if (const size_t at = title.find("::"); at != std::string::npos) title = title.substr(0, at);
  // With "x::1" stored and as the title, the title is cut to "x", "x::1" is tried and found taken,
  // and "x::2" is used. The "(edited)" form is checked too, because the mark may be added below.
  for (int n = 1; recent.IndexOf(name) >= 0 || recent.IndexOf(name + " (edited)") >= 0; ++n)
    name = title + "::" + std::to_string(n);
  // A title that still says "(edited)" is not marked twice.
  if ((modified || edited) && !(name.size() >= 9 && name.compare(name.size() - 9, 9, " (edited)") == 0))
    name += " (edited)";
  return name;
}

}  // namespace kest
