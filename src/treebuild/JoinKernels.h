#pragma once
// The agglomerative joining loops of UPGMA and neighbour joining: one plain reference that follows the
// textbook frame step by step, and a fast kernel (scalar or AVX2 row scans over a compacted lower
// triangle) that visits pairs in the same order and breaks ties the same way. For NJ the fast kernel can
// bound its pair search with sorted partner lists instead of scanning whole rows; it joins the same
// pairs with the same lengths as the full scan, to the last bit.
#include <cstdint>
#include <functional>

#include "core/DistanceMatrix.h"
#include "core/RandomNumbers.h"

namespace kest {

class TTreeData;

enum TJoinCriterion { jcUPGMA, jcNJ };
// jkAuto: the bounded NJ search from 1,000 taxa on (a full scan below that, and for UPGMA), AVX2 scans
// where the processor has them. jkScalar and jkAvx2 always scan whole rows; jkBounded always bounds NJ.
enum TJoinKernel { jkAuto, jkReference, jkScalar, jkAvx2, jkBounded };

// Called after every join with n(n-1) - (r-1)(r-2), r the clusters before the join; true stops.
using TJoinProgress = std::function<bool(int64_t progress)>;

// Joins the n taxa of the full matrix D into the tree: node pair k for the k-th join, and per node the
// value of the branch above it (NJ lengths; UPGMA the height of the node's parent). The strict lower
// triangle of D is used as work space and left changed; the upper triangle is never touched, so a
// lower-triangle matrix serves as well. With a shuffle generator the scan order is shuffled before every
// pair search (reference kernel only). A matrix with a value that is not finite is joined by the
// reference kernel. False when stopped.
bool JoinClusters(TJoinCriterion criterion, PDistanceMatrix D, int32_t n, TTreeData& tree,
                  const TJoinProgress& progress, TRandomEngine* shuffle = nullptr,
                  TJoinKernel kernel = jkAuto);

// The kernel that jkAuto selects on this processor.
TJoinKernel BestJoinKernel();

}  // namespace kest
