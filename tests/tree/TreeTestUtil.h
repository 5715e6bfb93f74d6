#pragma once
// Helpers of the tree tests: reading Newick text and describing trees by their splits.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tree/TreeList.h"

namespace kest::test {

// As the program's callers read: questions asked through the UI services.
inline std::unique_ptr<TTreeList> ReadNewick(const std::string& text, const TStringList* names = nullptr) {
  auto list = std::make_unique<TTreeList>();
  if (!ImportNewickAsking(*list, text, names, false)) return nullptr;
  return list;
}

// Taxa below every node of a tree, as sorted name lists.
inline std::vector<std::set<std::string>> Clades(const TTreeList& list, int t) {
  const TTreeData& tree = list[t];
  const int n = tree.NoOfOTUs();
  std::vector<std::set<std::string>> clade(static_cast<size_t>(2 * n - 1));
  for (int i = 0; i < n; ++i) clade[i].insert(list.GetOTUName(i));
  // Children before parents: repeat until stable (trees here are small).
  for (int pass = 0; pass < n; ++pass)
    for (int k = 0; k < n - 1; ++k) {
      const TNodeInfo p = tree.GetNode(k);
      std::set<std::string> c = clade[p.des1];
      c.insert(clade[p.des2].begin(), clade[p.des2].end());
      clade[n + k] = c;
    }
  return clade;
}

// Sorted names joined by "|".
inline std::string CladeKey(const std::set<std::string>& names) {
  std::string key;
  for (const auto& s : names) key += (key.empty() ? "" : "|") + s;
  return key;
}

// The key of an unrooted split: its side without ref, one of all the taxa.
inline std::string SplitKey(const std::set<std::string>& side, const std::set<std::string>& all,
                            const std::string& ref) {
  if (!side.count(ref)) return CladeKey(side);
  std::set<std::string> other;
  for (const auto& s : all)
    if (!side.count(s)) other.insert(s);
  return CladeKey(other);
}

// The unrooted splits of a tree with their lengths: key is the side without the smallest name, joined by
// "|"; the two root branches add up to one split; zero-length internal splits (the reader's resolution of
// multifurcations) are left out.
inline std::map<std::string, double> SplitLengths(const TTreeList& list, int t, bool keepZero = false) {
  const TTreeData& tree = list[t];
  const int n = tree.NoOfOTUs();
  auto clades = Clades(list, t);
  std::set<std::string> all = clades[static_cast<size_t>(tree.FindRoot())];
  const std::string ref = *all.begin();
  std::map<std::string, double> out;
  const int root = tree.FindRoot();
  for (int v = 0; v <= 2 * n - 2; ++v) {
    if (v == root) continue;
    out[SplitKey(clades[v], all, ref)] += tree.isBLen() ? tree.GetBLen(v) : 0.0;
  }
  if (!keepZero)
    for (auto it = out.begin(); it != out.end();) {
      const bool trivial = it->first.find('|') == std::string::npos ||
                           static_cast<int>(std::count(it->first.begin(), it->first.end(), '|')) >= n - 2;
      if (!trivial && tree.isBLen() && std::abs(it->second) < 1e-15)
        it = out.erase(it);
      else
        ++it;
    }
  return out;
}

inline std::set<std::string> SplitKeys(const TTreeList& list, int t, bool keepZero = true) {
  std::set<std::string> keys;
  for (const auto& [k, v] : SplitLengths(list, t, keepZero)) keys.insert(k);
  return keys;
}

}  // namespace kest::test
