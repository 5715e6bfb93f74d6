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

// One label that a search can find.
struct TNodeDisplayInfo {
  bool Matched = false;
  int NodeIndex = -1;
  int Position = -1;
  std::string Name;
};

// The state of a search among node labels: the copies of the records searched, which matched and which
// match is current. Stepping does not wrap round.
class TTaxaNamesSearch {
 public:
  int Search(const std::string& query, const std::vector<TNodeDisplayInfo>& infos, bool startsWith);
  bool HasMoreMatches() const;
  int NextMatch();
  void ClearRecords() { FRecords.clear(); }
  const TNodeDisplayInfo* GetRecord(int position) const;
  int MatchCount() const { return FMatchCount; }
  int RecordCount() const { return static_cast<int>(FRecords.size()); }
  int CurrentIndex() const { return FCurrentIndex; }
  int CurrentNodeIndex() const { return FCurrentNodeIndex; }
  int CurrentMatchNumber() const { return FCurrentMatchNumber; }
  const std::string& Query() const { return FQuery; }

 private:
  int FCurrentIndex = 0;
  int FMatchCount = 0;
  std::vector<TNodeDisplayInfo> FRecords;
  int FCurrentNodeIndex = -1;
  int FCurrentMatchNumber = -1;
  std::string FQuery;
};

// The display options that resizing a large tree switches off, saved until the resize ends.
struct TTreeDisplaySettingsCache {
  bool ShowBLen = false, ShowCharState = false, ShowCompressedClusterSize = false,
       ShowDivergenceTimes = false, ShowGeneDupMarkers = false, ShowHeightErrBar = false, ShowNodeIds = false,
       ShowNodeLabels = false, ShowSamplingTimeScale = false, ShowScale = false,
       ShowSpeciationMarkers = false, ShowStats = false, ShowStatsRange = false, ShowDataCoverage = false,
       ShowTimeScale = false;
};

}  // namespace kest
