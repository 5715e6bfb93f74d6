#pragma once
// The tree display's find operations over tip and internal-node labels, as the find dialog calls them,
// and the matching and stepping that every tree display shares.
#include <string>
#include <vector>

namespace kest {

// Implemented by the tree display. Both return the number of matches, or -1 (empty query, no match, no
// further match), and report the number of the focused match through focused.
class ITreeLabelSearch {
 public:
  virtual ~ITreeLabelSearch() = default;
  // contains: the label contains the query, else it starts with it.
  virtual int FindTaxonName(const std::string& query, bool contains, int& focused, bool newQuery,
                            bool highlight) = 0;
  virtual int FindNodeLabel(const std::string& query, bool contains, int& focused, bool newQuery,
                            bool highlight) = 0;
};

// Matches are found case-blind, so that a query that changes only its case can go on walking. The
// messages name the kind of labels ("tip labels", "node labels").
class TTreeLabelSearch {
 public:
  int Find(const std::vector<std::string>& labels, const std::string& query, bool contains, int& focused,
           bool newQuery, const std::string& kind);
  void Clear();
  // Indices into the labels of the last query's matches, and of the focused one (-1 for none).
  const std::vector<int>& Matches() const { return FMatches; }
  int FocusedLabel() const;

 private:
  std::vector<int> FMatches;
  int FFocused = 0;  // 1-based; 0 for none
};

}  // namespace kest
