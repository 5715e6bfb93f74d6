#pragma once
// Procedures that work in place on linked trees: the display's node records and simple tree nodes.
// None owns nodes; none raises; a missing node ends a walk quietly.
#include <functional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "tree/Node.h"
#include "tree/SimpleTreeNode.h"

namespace kest {

// The cluster below node, node first, then the first child's cluster, then the second's.
std::vector<TNode*> ClusterPreOrder(TNode* node);
void SwapNodes(TNode*& a, TNode*& b);
TNode* GetSiblingNode(const TNode* node);
void ComputeNodeSizes(TNode* node);
// Down heights of every node below root, then up heights.
void SetChildHeights(TNode* root);
void ComputeCondensedDepths(TNode* root, int cutoff);
// The same three on a pre-order walk the caller already has (its first node the top, the walk not entering
// tips), so that one walk serves several passes. The depths' walk stops also at compressed nodes.
void ComputeNodeSizes(const std::vector<TNode*>& preOrder);
void SetChildHeights(const std::vector<TNode*>& preOrder);
void ComputeCondensedDepths(const std::vector<TNode*>& preOrder, int cutoff);
// The node above which to root so that the tips whose inTaxaSet mark is set form the outgroup; the root
// when no tip is marked; none when no such node exists.
TNode* FindOutgroupRootNode(TNode* root);
// The clade that best matches the tips whose inTaxaSet mark is set: the clade itself, or the sibling of
// the clade that holds every unmarked tip; none when no tip is marked.
TNode* FindMarkedClade(TNode* root, int numberOfNodes);
// The same on simple nodes, with SavedOutgroup as the mark.
TSimpleTreeNode* FindMarkedSimpleClade(TSimpleTreeNode* root, int numberOfNodes);
// Re-roots on the branch above node, moving branch records along the reversed path.
void MoveRoot(TNode* root, TNode* node, bool midpoint, bool keep);
void SortChildrenBySize(TNode* node);
void SortChildrenByMinOTU(TNode* node);

// The keys of tips for the key orderings; the display decides which texts and numbers of a taxon serve.
using TTipTextKey = std::function<std::string(const TNode&)>;
using TTipIntegerKey = std::function<int32_t(const TNode&)>;
// A tip's complete sampling date, false when it has none.
using TTipDateOf = std::function<bool(const TNode&, TDateTime&)>;
void SortByNameKey(TNode* root, const TTipTextKey& key);
void SortBySecondNameKey(TNode* root, const TTipTextKey& key);
void SortByIntegerKey(TNode* root, const TTipIntegerKey& key);

void MarkRootSides(TNode* first, TNode* second);
bool GetTipDateRange(TNode* root, std::string& earliest, std::string& latest, const TTipDateOf& dateOf);
void CollectTipsWithRootDistance(TNode* root, std::vector<TNode*>& list);
// Topology only.
void ReRootSimpleTree(TSimpleTreeNode* root, TSimpleTreeNode* node);

}  // namespace kest
