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

// One label that a search can find.
struct TNodeDisplayInfo {
  bool Matched = false;
  int NodeIndex = -1;
  int Position = -1;
  std::string Name;
};

// The state of a search among node labels: the copies of the records searched, which matched and which
// match is current. Matching ignores case, so that a query that changes only its case can go on
// walking. Stepping does not wrap round.
class TTaxaNamesSearch {
 public:
  int Search(const std::string& query, const std::vector<TNodeDisplayInfo>& infos, bool startsWith);
  // One step of the find dialog: a new query (or the first) searches the records, any other call moves
  // to the next match. Shows the not-found and no-more messages, which name the kind of labels ("tip
  // labels", "node labels"). Returns the number of matches (0 for none or an empty query), or -1 after
  // the last match; focused gets the current match number.
  int Find(const std::vector<TNodeDisplayInfo>& infos, const std::string& query, bool contains, int& focused,
           bool newQuery, const std::string& kind);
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
