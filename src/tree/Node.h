#pragma once
// The tree display's node record: links, the branch block that moves with re-rooting, layout position,
// names, flags and attribute indices.
#include <cstdint>
#include <string>

#include "core/DrawingStyles.h"
#include "core/KestConsts.h"
#include "core/RareText.h"

namespace kest {

class TOtuInfo;

using TMarkerShape = TNodeMarkerShape;

struct TNodeMarker {
  TMarkerShape Shape = msNone;
  TColor Color = 0;
  bool operator==(const TNodeMarker&) const = default;
};

// Each record starts a cache line, so that a pass over the first fields reads one line per record.
struct alignas(64) TNode {
  // The fields the layout's passes read come first, in the record's first two cache lines, so that a walk
  // over a large tree misses once or twice per node rather than once per field.
  TNode* anc = nullptr;
  TNode* des1 = nullptr;
  TNode* des2 = nullptr;
  int32_t index = 0;  // node number counted from 1: tips 1..n, internal nodes n+1..2n-1
  int32_t x = 0;
  int32_t y = 0;
  int32_t size = 0;   // tips in the cluster, 1 for a tip
  int32_t depth = 0;  // branch steps to the farthest tip, condensed branches not counted
  int32_t subtreeHeight = 0;
  int32_t attribIndex = 0;  // >= 0 subtree attribute; < 0 group attribute -attribIndex - 1
  int32_t groupIndex = -1;
  int32_t nameWidth = 0;
  int32_t firstOtu = 0;  // smallest tip number in the cluster
  bool otu = false;
  bool compressed = false;
  bool hidden = false;
  bool autoCompressed = false;
  bool outgroup = false;
  bool marked = false;     // root side
  bool inTaxaSet = false;  // working mark of the outgroup and clade searches
  bool highlighted = false;
  bool isGeneDup = false;
  bool isSpeciation = false;
  int32_t stats = 0;  // support shown; -1 for none
  double height = 0;
  // The branch block, moved as one when the root moves (with se, stdDev, statsValue and meanConfidence).
  double blen = 0;
  double outDistance = 0;  // up height: the branch plus the longest path from the ancestor away from the node
  double downDistance = 0;  // down height: the branch plus the longest path down to a tip
  double tipSpan = 0;       // room of the cluster in tip slots
  double statsValue = 0;    // support value as received
  double radius = 0;
  double angle = 0;
  double se = 0;
  double stdDev = 0;
  double meanConfidence = 0;
  double sector = 0;
  double avgDownDistance = 0;
  TNodeMarker marker;
  int32_t autoAttribIndex = -1;
  int32_t nameHeight = 0;
  int32_t speciesNameWidth = 0;
  int32_t speciesNameHeight = 0;
  int32_t bracketX = 0;
  int32_t bracketTop = 0;
  int32_t bracketBottom = 0;
  int32_t bracketLevel = 0;
  TColor highlightColor = 0xFFFFFF;  // white: the display's default highlight colour
  double dataCoverage = 0;
  Extended pathLength = 0;      // distance from where a tip walk started
  TOtuInfo* otuInfo = nullptr;  // not owned
  void* timeMapData = nullptr;  // not owned
  std::string name;
  TRareText mappedName;
  TRareText speciesName;
  TRareText charState;
};

}  // namespace kest
