/*
 * Gives a likelihood tree its storage and shape and estimates the memory it takes. Both public
 * constructors go through InitCommon, which makes the nodes, prepares the leaves and lets
 * SetTreeData link them; MoveRoot then places the root on the longest leaf branch. Internal node n
 * + i stands for node pair i of a TTreeData, both when a tree is read and when it is written back.
 * SetTreeData and MoveRoot change what lies below the nodes, so both clear Initialized. Partial
 * vectors are owned by a node, lent from another node, or parked in a node's Spare list until an
 * Alloc call takes them up.
 */
#include "ml/tree/MLTree.h"

#include <algorithm>
#include <atomic>

#include <cmath>
#include <cstring>

#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SystemMemory.h"
#include "divtime/RizIvozComputer.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/ComputeL0L1Thread.h"
#include "tree/TreeData.h"

namespace kest {

// Moving a std::vector hands over its buffer, so the raw pointers copied from Other stay valid
// whether the vectors were its own or lent to it. Other.Free() has to come last, because it resets
// the pointers, count and strides that are copied here.
TPartialLikelihoods& TPartialLikelihoods::operator=(TPartialLikelihoods&& Other) noexcept {
  if (this == &Other) return *this;
  FData = std::move(Other.FData);
  FScale = std::move(Other.FScale);
  FVectors = Other.FVectors;
  FScales = Other.FScales;
  FLent = Other.FLent;
  FCount = Other.FCount;
  FConfigStride = Other.FConfigStride;
  FRateStride = Other.FRateStride;
  Other.Free();
  return *this;
}

void TPartialLikelihoods::Own() {
  FLent = false;
  // The explicit null matters: data() of an empty vector need not be null, and IsNil tests this
  // pointer.
  FVectors = FData.empty() ? nullptr : FData.data();
  FScales = FScale.data();
}

// Lays the vectors out by configuration, then category, then state. With Count 3, 4 categories and
// 4 states the configuration stride is 16 and the rate stride 4, so 64 values are held and At(2,
// 3) starts at 3 x 16 + 2 x 4 = 56. With SharedByRates the rate stride is 0, so At gives the same
// vector whatever the category.
void TPartialLikelihoods::Alloc(int32_t Count, int32_t NoOfRates, int32_t NoOfStates, bool SharedByRates) {
  FCount = Count;
  FRateStride = SharedByRates ? 0 : NoOfStates;
  FConfigStride = SharedByRates ? NoOfStates : static_cast<int64_t>(NoOfRates) * NoOfStates;
  const size_t size = static_cast<size_t>((static_cast<int64_t>(Count) + 1) * FConfigStride);
  if (SharedByRates) {
    FData.assign(size, 0.0);
  } else {
    // Clearing first keeps a resize that must grow from copying the old values into the new
    // buffer.
    FData.clear();
    FData.resize(size);
    std::fill(FData.begin(), FData.begin() + std::min<int64_t>(FConfigStride, static_cast<int64_t>(size)),
              0.0);
  }
  FScale.assign(static_cast<size_t>(Count) + 1, 0);
  Own();
}

void TPartialLikelihoods::Reshape(int32_t Count, int32_t NoOfRates, int32_t NoOfStates, int32_t Capacity) {
  FCount = Count;
  FRateStride = NoOfStates;
  FConfigStride = static_cast<int64_t>(NoOfRates) * NoOfStates;
  const int64_t configs = std::max(Count, Capacity) + int64_t{1};
  // The test asks for Count configurations but the growth is to the larger of Count and Capacity.
  // With 16 values per configuration, Count 10 and Capacity 100, storage below 176 values grows to
  // 1616, and a later call with Count 50 reuses it. Lent vectors have no storage here, so they
  // take the growing path.
  if (FData.size() < static_cast<size_t>((Count + int64_t{1}) * FConfigStride)) {
    FData.clear();
    FData.resize(static_cast<size_t>(configs * FConfigStride));
  }
  if (FScale.size() < static_cast<size_t>(Count) + 1) {
    FScale.clear();
    FScale.resize(static_cast<size_t>(configs));
  }
  // Reused storage still holds another node's values and scale counts past configuration 0, so the
  // caller must write both for 1..Count before reading them.
  std::fill(FData.begin(), FData.begin() + FConfigStride, 0.0);
  FScale[0] = 0;
  Own();
}

void TPartialLikelihoods::Free() {
  // Assigning a fresh vector gives the memory back, which clear() would not do. Release relies on
  // Storage() being what tells a reusable buffer from an empty one.
  FData = decltype(FData)();
  FScale = std::vector<int32_t>();
  Own();
  // A count of -1 makes Count + 1 configurations come out as zero. The zero rate stride means that
  // SharedByRates() also answers true for freed vectors.
  FCount = -1;
  FConfigStride = FRateStride = 0;
}

void TPartialLikelihoods::CopyFrom(const TPartialLikelihoods& Source) {
  // A lent source has an empty FData, so its values are read through the pointers, Count + 1
  // configurations of them. The copy owns its values in either case, and a source without vectors
  // gives a copy without vectors.
  if (Source.FLent) {
    const int64_t n = Source.FVectors ? (Source.FCount + int64_t{1}) * Source.FConfigStride : 0;
    FData.assign(Source.FVectors, Source.FVectors + n);
    FScale.assign(Source.FScales, Source.FScales + (Source.FVectors ? Source.FCount + 1 : 0));
  } else {
    FData = Source.FData;
    FScale = Source.FScale;
  }
  Own();
  FCount = Source.FCount;
  FConfigStride = Source.FConfigStride;
  FRateStride = Source.FRateStride;
}

void TPartialLikelihoods::Lend(const TPartialLikelihoods& Source) {
  FData = decltype(FData)();
  FScale = std::vector<int32_t>();
  // Lending from vectors that are themselves lent passes on the pointers to the first owner's
  // storage, so it is that owner which must outlive the loan. Writing through At would change the
  // owner's values.
  FVectors = Source.FVectors;
  FScales = Source.FScales;
  FLent = FVectors != nullptr;
  FCount = Source.FCount;
  FConfigStride = Source.FConfigStride;
  FRateStride = Source.FRateStride;
}

TMLTreeNode::TMLTreeNode(int32_t Index_, bool IsLeaf, int32_t NoOfSeqs_, int32_t NoOfSites_,
                         int32_t NoOfRates_, int32_t NoOfStates_, int32_t TotalNoOfSites_)
    : Index(Index_),
      NoOfSeqs(NoOfSeqs_),
      NoOfSites(NoOfSites_),
      TotalNoOfSites(TotalNoOfSites_),
      NoOfStates(NoOfStates_),
      NoOfRates(NoOfRates_ < 1 ? 1 : NoOfRates_) {
  Prob.assign(static_cast<size_t>(NoOfRates), TExtMatrix(NoOfStates));
  // Leaf or not comes from the caller: the node has no children linked yet, so IsOTU() would
  // answer true for an internal node too.
  ShapeSiteArrays(IsLeaf);
  SiteL0.assign(static_cast<size_t>(NoOfRates), std::vector<Extended>(static_cast<size_t>(NoOfStates), 0.0));
  SiteL1 = SiteL0;
}

void TMLTreeNode::ShapeSiteArrays(bool Leaf) {
  const size_t n = static_cast<size_t>(NoOfSites) + 1;
  FLeafShape = Leaf;
  if (Leaf) {
    FL1ConfigStore.assign(n, 0);
    FSubtreeGapsStore.assign(n, 0);
    FL0ConfigStore = decltype(FL0ConfigStore)();
    FDes1SideGapsStore = decltype(FDes1SideGapsStore)();
    FDes2SideGapsStore = decltype(FDes2SideGapsStore)();
  } else {
    // The site configuration pass writes every site of an internal node's arrays on its worker threads, so
    // that their pages are first touched there; slot 0 stands for no site.
    for (auto* store : {&FL1ConfigStore, &FL0ConfigStore}) {
      store->resize(n);
      (*store)[0] = 0;
    }
    for (auto* store : {&FSubtreeGapsStore, &FDes1SideGapsStore, &FDes2SideGapsStore}) {
      store->resize(n);
      (*store)[0] = 0;
    }
  }
  // The pointers are taken again after each reshaping, since the stores may have moved. At a leaf
  // L0Config is the same array as L1Config and both side marks are SubtreeGaps, so a write through
  // one name shows under the others.
  L1Config = FL1ConfigStore.data();
  SubtreeGaps = FSubtreeGapsStore.data();
  L0Config = Leaf ? L1Config : FL0ConfigStore.data();
  Des1SideGaps = Leaf ? SubtreeGaps : FDes1SideGapsStore.data();
  Des2SideGaps = Leaf ? SubtreeGaps : FDes2SideGapsStore.data();
}

Extended TMLTreeNode::GetSE() const {
  // The absolute value keeps a negative variance from giving a NaN. SetSE squares its argument, so
  // a sign is lost on the way in.
  return std::sqrt(std::fabs(BLenVar));
}

void TMLTreeNode::SetSE(Extended Value) {
  BLenVar = Value * Value;
}

// Lent vectors have no storage of their own, so they take the Free branch and the lender's buffer
// never lands in the spare list.
void TMLTreeNode::Release(TPartialLikelihoods& V) {
  // A move leaves V without vectors.
  if (Spare && V.Storage() > 0)
    Spare->push_back(std::move(V));
  else
    V.Free();
}

void TMLTreeNode::TakeSpare(TPartialLikelihoods& V) {
  // Vectors that already have storage keep it, even if a spare one is larger; the Alloc that
  // follows resizes whichever was chosen and sets count and strides anew.
  if (!Spare || V.Storage() > 0 || Spare->empty()) return;
  // The largest: they are all sized for some node's configurations, most for nearly all patterns.
  auto best = Spare->begin();
  for (auto i = Spare->begin(); i != Spare->end(); ++i)
    if (i->Storage() > best->Storage()) best = i;
  V = std::move(*best);
  Spare->erase(best);
}

// NoOfL0Configs must be set before the call, as it fixes the size; AllocL1 depends on
// NoOfL1Configs in the same way.
void TMLTreeNode::AllocL0() {
  TakeSpare(L0);
  L0.Alloc(NoOfL0Configs, NoOfRates, NoOfStates, false);
}

void TMLTreeNode::AllocL1() {
  TakeSpare(L1);
  L1.Alloc(NoOfL1Configs, NoOfRates, NoOfStates, false);
}

void TMLTreeNode::PackProb(std::vector<double>& P) const {
  const int32_t S = NoOfStates;
  // The layout is row by row within each category: with 4 states, entry [1][2][3] lands at (1 x 4
  // + 2) x 4 + 3 = 27.
  P.resize(static_cast<size_t>(NoOfRates) * S * S);
  for (int32_t r = 0; r < NoOfRates; ++r) {
    const TExtMatrix& m = Prob[static_cast<size_t>(r)];
    for (int32_t i = 0; i < S; ++i)
      for (int32_t j = 0; j < S; ++j) P[static_cast<size_t>((r * S + i) * S + j)] = m[i][j];
  }
}

void TMLTreeNode::FreeL0() {
  Release(L0);
}

void TMLTreeNode::FreeL1() {
  Release(L1);
}

void TMLTreeNode::InitLeafL1() {
  FreeL0();
  L0Site.clear();
  NoOfL0Configs = 0;
  FreeL1();
  L1Site.clear();
  L1Block.clear();
  NoOfL1Configs = NoOfStates == 20 ? 22 : 16;
  L1Site.assign(static_cast<size_t>(NoOfL1Configs) + 1, 0);
  // Alloc is called directly because AllocL1 would lay out a separate set of vectors for each
  // category. L1Site has one entry more than there are codes, for configuration 0.
  L1.Alloc(NoOfL1Configs, NoOfRates, NoOfStates, true);
}

void TMLTreeNode::Assign(const TMLTreeNode& Source, bool Outside, bool Subtree) {
  // The per-site copies below assume arrays of equal length, so a mismatch leaves the node
  // untouched and without an error.
  if (Source.NoOfSites != NoOfSites || &Source == this) return;
  Index = Source.Index;
  Anc = Source.Anc;
  Des1 = Source.Des1;
  Des2 = Source.Des2;
  BLen = Source.BLen;
  BLenVar = Source.BLenVar;
  ClockHeight = Source.ClockHeight;
  Height = Source.Height;
  Size = Source.Size;
  Flag = Source.Flag;
  // The search marks nodes done while other workers copy them.
  SearchDone = std::atomic_ref<bool>(const_cast<bool&>(Source.SearchDone)).load(std::memory_order_relaxed);
  FixedBLen = Source.FixedBLen;
  Stats = Source.Stats;
  DataCoverage = Source.DataCoverage;
  NoOfSeqs = Source.NoOfSeqs;
  TotalNoOfSites = Source.TotalNoOfSites;
  NoOfStates = Source.NoOfStates;
  NoOfRates = Source.NoOfRates;
  NoOfL0Configs = Outside ? Source.NoOfL0Configs : 0;
  NoOfL1Configs = Subtree ? Source.NoOfL1Configs : 0;
  IsOutgroupMember = Source.IsOutgroupMember;
  Prob.resize(Source.Prob.size());
  for (size_t r = 0; r < Prob.size(); ++r) {
    const int n = Source.Prob[r].Size();
    if (Prob[r].Size() != n) Prob[r].Resize(n);
    CopyExtMatrix(Prob[r], Source.Prob[r], 0, n - 1);
  }
  // Has to follow the copying of Des1 and Des2, because IsOTU() reads those links. It may turn a
  // copy that held a leaf into an internal node or the reverse.
  ShapeSiteArrays(IsOTU());
  const size_t n = static_cast<size_t>(NoOfSites) + 1;
  if (Subtree) std::memcpy(L1Config, Source.L1Config, n * sizeof(int32_t));
  std::memcpy(SubtreeGaps, Source.SubtreeGaps, n);
  // At a leaf these names share the arrays already dealt with above, so just an internal node has
  // separate ones to fill.
  if (!FLeafShape && Outside) {
    std::memcpy(L0Config, Source.L0Config, n * sizeof(int32_t));
    std::memcpy(Des1SideGaps, Source.Des1SideGaps, n);
    std::memcpy(Des2SideGaps, Source.Des2SideGaps, n);
  }
  if (Outside) {
    if (Spare) {
      // Releasing first saves the node's own buffer in Spare; Lend on its own would free it.
      Release(L0);
      L0.Lend(Source.L0);
    } else {
      L0.CopyFrom(Source.L0);
    }
    L0Site = Source.L0Site;
  } else {
    FreeL0();
    L0Site.clear();
  }
  if (Subtree) {
    if (Spare) {
      Release(L1);
      L1.Lend(Source.L1);
    } else {
      L1.CopyFrom(Source.L1);
    }
    L1Site = Source.L1Site;
    L1Block = Source.L1Block;
  } else {
    FreeL1();
    L1Site.clear();
    L1Block.clear();
  }
  SiteL0 = Source.SiteL0;
  SiteL1 = Source.SiteL1;
}

int64_t TMLTreeNode::MemorySize() const {
  const int64_t R = NoOfRates, S = NoOfStates, N = NoOfSites, C = NoOfL1Configs;
  // One matrix is counted here, not one per category; FullMemorySize adds the other R - 1.
  const int64_t base = static_cast<int64_t>(sizeof(TMLTreeNode)) + 4 * R + 4 * R * S + 8 * S * S;
  // A leaf's vectors carry no factor R since the categories share them. For 4 states, 16 codes and
  // 1000 sites this adds 36 x 17 + 4 x 1001 + 1001 = 5617 bytes to the base.
  if (IsOTU()) return base + (8 * S + 4) * (C + 1) + 4 * (N + 1) + (N + 1);
  return base + (8 * S + 4) * (C + 1) * R + 8 * (N + 1) + 3 * (N + 1);
}

int64_t EstimateDNAModelMemory(int32_t NoOfSites, int32_t NoOfRates) {
  // For 1000 sites and 4 categories this is 2 x (8000 + 56 + 1908) = 19928 bytes. The casts keep
  // the products in 64 bits.
  return 2 * (8 * static_cast<int64_t>(NoOfSites) + 14 * static_cast<int64_t>(NoOfRates) + 1908);
}

int64_t EstimateProteinModelMemory(int32_t NoOfSites, int32_t NoOfRates) {
  return static_cast<int64_t>(
      std::llround(2.2 * static_cast<double>(8 * static_cast<int64_t>(NoOfSites) +
                                             14 * static_cast<int64_t>(NoOfRates) + 22932)));
}

TMLTree::TMLTree() = default;

TMLTree::TMLTree(const TStringList& Seqs_, const TTreeData& Tree, TGammaRateVariationModel& Model_,
                 bool UseOutgroup_) {
  // The length of the first sequence is read before InitCommon checks the list, so an empty list
  // passes 0 and is then refused there with a proper error.
  InitCommon(Seqs_.Count() > 0 ? static_cast<int32_t>(Seqs_[0].size()) : 0, Seqs_, Tree, Model_,
             UseOutgroup_);
  Precision = 8;
}

TMLTree::TMLTree(int32_t TotalNoOfSites_, const TStringList& Seqs_, const TTreeData& Tree,
                 TGammaRateVariationModel& Model_, bool UseOutgroup_) {
  InitCommon(TotalNoOfSites_, Seqs_, Tree, Model_, UseOutgroup_);
}

TMLTree::~TMLTree() {
  // Passing false keeps a worker's failure from being raised here, where an exception leaving the
  // destructor would end the program.
  if (L0L1Thread) StopL0L1Thread(false);
}

void TMLTree::InitCommon(int32_t TotalNoOfSites_, const TStringList& Seqs_, const TTreeData& Tree,
                         TGammaRateVariationModel& Model_, bool UseOutgroup_) {
  UseOutgroup = UseOutgroup_;
  LogLikelihood = 0;
  NoProgress = false;
  Cancelled = false;
  // Only addresses are kept, so the sequences and the model must outlive the tree.
  Seqs = &Seqs_;
  NoOfSeqs = Seqs_.Count();
  if (NoOfSeqs < 2) throw EKestError("A likelihood tree needs at least two sequences");
  NoOfSites = static_cast<int32_t>(Seqs_[0].size());
  for (int i = 1; i < NoOfSeqs; ++i)
    if (static_cast<int32_t>(Seqs_[i].size()) != NoOfSites)
      throw EKestError("The aligned sequences of a likelihood tree must all have the same length");
  TotalNoOfSites = TotalNoOfSites_;
  Model = &Model_;
  if (Model->NoOfStates != 4 && Model->NoOfStates != 20)
    throw EKestError("APPLICATION ERROR: the substitution model has no state space");
  MaxIter = 5;
  const int cores = GetNumberOfCores();
  // A core count of -1 gives two threads; any other value below 1 gives one.
  NoOfThreads = cores == -1 ? 2 : (cores < 1 ? 1 : cores);

  const int32_t n = NoOfSeqs;
  // There is one slot more than there are nodes: 5 sequences give nodes 0..8 and leave slot 9
  // null. Loops over the whole of Node therefore test each pointer.
  Node.resize(static_cast<size_t>(2 * n));
  for (int32_t i = 0; i < 2 * n - 1; ++i)
    Node[static_cast<size_t>(i)] = std::make_unique<TMLTreeNode>(i, i < n, n, NoOfSites, Model->NoOfRates,
                                                                 Model->NoOfStates, TotalNoOfSites);
  InitLeafConfigs();
  RizIvozComputer = std::make_unique<TRizIvozComputer>();
  SetTreeData(Tree);
  if (!Model->ParamsReady) Model->InitParamsFromSeqs(*Seqs);
  Initialized = false;
  OnProgress = nullptr;
}

void TMLTree::SetNoOfThreads(int32_t Value) {
  NoOfThreads = Value < 1 ? 1 : Value;
}

int32_t TMLTree::GetNoOfPatterns() const {
  // All leaves lie below the root, so its L1 configurations are the distinct site patterns of the
  // alignment. Before a root is set the answer is 0.
  return Root ? Root->NoOfL1Configs : 0;
}

void TMLTree::SetLogLikelihood(Extended Value) {
  if (Value > 0) throw EKestError(Format("log likelihood cannot be a positive value but got %.3e", Value));
  LogLikelihood = Value;
}

void TMLTree::DoProgress(int32_t Progress, const std::string& Status) {
  if (OnProgress) {
    // With NoProgress the callback is not called at all. At 100 or more its answer is ignored, but
    // a cancel already requested still raises at the end of the call.
    const bool stop = NoProgress ? false : OnProgress(Progress, Status);
    // An answer only ever raises the flag: a stop asked for elsewhere must not be lost.
    if (Progress < 100 && stop) Cancelled = true;
  }
  CheckAbort();
}

void TMLTree::CheckAbort() const {
  if (Cancelled.load(std::memory_order_relaxed)) throw EAbort("Operation aborted");
}

void TMLTree::SetTreeData(const TTreeData& Tree) {
  const int32_t n = NoOfSeqs;
  if (Tree.NoOfOTUs() != n)
    throw EKestError("The tree and the sequences of a likelihood tree differ in their taxa");
  // The root is addressed as slot 2n - 2 throughout, so a tree numbered otherwise cannot be taken.
  if (Tree.FindRoot() != 2 * n - 2)
    throw EKestError("The tree of a likelihood computation must have its root as its last node");
  // Check the pairs before linking anything: each node below the root is named exactly once.
  std::vector<int8_t> named(static_cast<size_t>(2 * n - 1), 0);
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeInfo p = Tree.GetNode(i);
    for (int32_t d : {p.des1, p.des2}) {
      // The n - 1 pairs give 2n - 2 names, all different and all below the root's index, so each
      // other node has exactly one parent once this loop ends.
      if (d < 0 || d >= 2 * n - 2 || d == n + i || named[static_cast<size_t>(d)])
        throw EKestError("The tree of a likelihood computation is not a binary tree over its taxa");
      named[static_cast<size_t>(d)] = 1;
    }
  }
  for (auto& v : Node)
    if (v) {
      v->Anc = v->Des1 = v->Des2 = nullptr;
      v->Flag = false;
      v->Size = v->Index < n ? 1 : 0;
    }
  for (int32_t i = 0; i < n - 1; ++i) {
    TMLTreeNode* v = Node[static_cast<size_t>(n + i)].get();
    const TNodeInfo p = Tree.GetNode(i);
    v->Des1 = Node[static_cast<size_t>(p.des1)].get();
    v->Des2 = Node[static_cast<size_t>(p.des2)].get();
    v->DataCoverage = Tree.GetDataCoverage(i);
    for (TMLTreeNode* d : {v->Des1, v->Des2}) {
      d->Anc = v;
      const double b = Tree.GetBLen(d->Index);
      d->BLen = b < 0 ? 0 : b;
      if (Tree.isSE()) d->SetSE(Tree.GetSE(d->Index));
      d->FixedBLen = false;
      if (Tree.isStats()) d->Stats = Tree.GetStats(d->Index);
    }
  }
  // A cycle among the internal nodes would leave some node unreachable from the root.
  int32_t reached = 0;
  std::vector<TMLTreeNode*> stack{Node[static_cast<size_t>(2 * n - 2)].get()};
  while (!stack.empty()) {
    TMLTreeNode* v = stack.back();
    stack.pop_back();
    // Naming each node once does not rule out a cycle. With 4 leaves, the pairs {5, 0}, {4, 1} and
    // {2, 3} pass the check above, yet nodes 4 and 5 are each other's children and the walk from
    // root 6 reaches 3 nodes instead of 7.
    if (++reached > 2 * n - 1) break;
    if (v->Des1) stack.push_back(v->Des1);
    if (v->Des2) stack.push_back(v->Des2);
  }
  if (reached != 2 * n - 1)
    throw EKestError("The tree of a likelihood computation is not a binary tree over its taxa");
  for (int32_t i = 0; i < n; ++i)
    Node[static_cast<size_t>(i)]->IsOutgroupMember = Tree.GetIsOutgroupMember(i);

  Root = Node[static_cast<size_t>(2 * n - 2)].get();
  // Recorded before MoveRoot below changes the root's children, so that the branch the tree was
  // loaded on can be found again.
  OrgDes1 = Root->Des1->Index;
  OrgDes2 = Root->Des2->Index;

  int32_t longest = 0;
  for (int32_t i = 1; i < n; ++i)
    if (Node[static_cast<size_t>(i)]->BLen > Node[static_cast<size_t>(longest)]->BLen) longest = i;
  // The flag makes MoveRoot give the whole root branch to this leaf and length 0 to its sibling.
  // Among equal lengths the lowest index wins.
  Node[static_cast<size_t>(longest)]->Flag = true;
  MoveRoot(Node[static_cast<size_t>(longest)].get());
  ComputeNodeHeights();
  Initialized = false;
}

void TMLTree::SetBLens(const TTreeData& Tree) {
  const int32_t n = NoOfSeqs;
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeInfo p = Tree.GetNode(i);
    for (int32_t d : {p.des1, p.des2}) {
      if (d < 0 || d >= 2 * n - 1) continue;
      TMLTreeNode* v = Node[static_cast<size_t>(d)].get();
      const double b = Tree.GetBLen(d);
      // Lengths go to nodes by index and no links change, so Tree must use this tree's node
      // numbers. Negative lengths become 0.
      v->BLen = b < 0 ? 0 : b;
      if (Tree.isSE()) v->SetSE(Tree.GetSE(d));
      v->FixedBLen = false;
    }
  }
  TMLTreeNode* r = Node[static_cast<size_t>(2 * n - 2)].get();
  if (r->Des1 && r->Des2) {
    const Extended se = r->Des1->GetSE() + r->Des2->GetSE();
    // The two root branches are merged into one on Des2: 0.02 and 0.03 become 0 and 0.05, and
    // their standard errors are added likewise.
    r->Des2->BLen += r->Des1->BLen;
    r->Des1->BLen = 0;
    r->Des2->SetSE(se);
    r->Des1->SetSE(0);
  }
  // The likelihood is computed from the matrices stored in the nodes, so these must be brought to
  // the new lengths first.
  ComputeAllProb();
  LogLikelihood = ComputeLogLikelihood();
}

bool TMLTree::GetTreeData(TTreeData& Tree) const {
  const int32_t n = NoOfSeqs;
  Tree.SetIsBLen(true);
  Tree.SetIsSE(true);
  for (int32_t v = n; v <= 2 * n - 2; ++v) {
    const TMLTreeNode* node = Node[static_cast<size_t>(v)].get();
    // Writes the tree with its root where it stands now, which after MoveRoot need not be where it
    // was loaded.
    Tree.SetNode(v - n, node->Des1->Index, node->Des2->Index);
    Tree.SetDataCoverage(v - n, node->DataCoverage);
    for (const TMLTreeNode* d : {node->Des1, node->Des2}) {
      Tree.SetBLen(d->Index, static_cast<double>(d->BLen));
      Tree.SetSE(d->Index, static_cast<double>(d->GetSE()));
    }
  }
  Tree.SetValue(static_cast<double>(LogLikelihood));
  for (int32_t i = 0; i < n; ++i) Tree.SetIsOutgroupMember(i, Node[static_cast<size_t>(i)]->IsOutgroupMember);
  return true;
}

void TMLTree::LoadDataCoverage(const TTreeData& Tree) {
  for (int32_t i = 0; i < NoOfSeqs - 1; ++i)
    Node[static_cast<size_t>(NoOfSeqs + i)]->DataCoverage = Tree.GetDataCoverage(i);
}

void TMLTree::ComputeNodeHeights() {
  if (!Root) return;
  // Iterative post-order: deep trees must not exhaust a worker's stack.
  std::vector<TMLTreeNode*> order, stack{Root};
  while (!stack.empty()) {
    TMLTreeNode* v = stack.back();
    stack.pop_back();
    if (v->IsOTU()) continue;
    order.push_back(v);
    stack.push_back(v->Des1);
    stack.push_back(v->Des2);
  }
  // The list has parents before their children, so reading it backwards meets both children first.
  // Leaves are not in it: their Size of 1 comes from SetTreeData. A node over two leaves gets Size
  // 2 and Height 1, and its parent with one more leaf Size 3 and Height 2.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TMLTreeNode* v = *it;
    v->Size = v->Des1->Size + v->Des2->Size;
    v->Height = std::max(v->Des1->Height, v->Des2->Height) + 1;
  }
}

// Keeps the root object and turns round the links between p and the old root. For root (x, other),
// x (q, C) and q (p, B) the result is root (p, q), q (x, B) and x (other, C). Other nodes keep
// their children.
void TMLTree::MoveRoot(TMLTreeNode* p) {
  if (!p || p == Root) return;
  TMLTreeNode* root = Root;
  if (p->Anc != root) {
    TMLTreeNode* x = p;
    while (x->Anc != root) x = x->Anc;
    TMLTreeNode* other = root->Des1 == x ? root->Des2 : root->Des1;
    // The two old root branches become the single branch above other. They are read now because
    // the loop below overwrites the one of x, and the joined branch counts as fixed only if both
    // halves were.
    const Extended T = root->Des1->BLen + root->Des2->BLen;
    const double S = std::max(root->Des1->Stats, root->Des2->Stats);
    const bool F = root->Des1->FixedBLen && root->Des2->FixedBLen;

    // The path q = n0, n1, ..., nk = x from p's parent up to the root's child on that side.
    std::vector<TMLTreeNode*> path;
    for (TMLTreeNode* y = p->Anc; y != root; y = y->Anc) path.push_back(y);
    const size_t k = path.size() - 1;
    // Each node of the path takes the branch of its former child on the path.
    for (size_t i = k; i-- > 0;) {
      // A branch is stored at its lower end, and that end changes when the path is turned round.
      // Working from the root's side down reads each node's values before they are overwritten.
      path[i + 1]->BLen = path[i]->BLen;
      path[i + 1]->Stats = path[i]->Stats;
      path[i + 1]->FixedBLen = path[i]->FixedBLen;
    }
    for (size_t i = 0; i <= k; ++i) {
      TMLTreeNode* v = path[i];
      TMLTreeNode* formerChild = i == 0 ? p : path[i - 1];
      TMLTreeNode* newChild = i < k ? path[i + 1] : other;
      // Replacing the former child in its own place leaves the child off the path where it was.
      // The last node of the path has no further path node to take and receives other instead.
      if (v->Des1 == formerChild)
        v->Des1 = newChild;
      else
        v->Des2 = newChild;
      newChild->Anc = v;
    }
    other->BLen = T;
    other->Stats = S;
    other->FixedBLen = F;

    TMLTreeNode* q = path[0];
    q->BLen = p->BLen;
    q->Stats = p->Stats;
    q->FixedBLen = p->FixedBLen;
    p->BLen = 0;
    root->Des1 = p;
    root->Des2 = q;
    p->Anc = root;
    q->Anc = root;
  } else if (root->Des2 == p) {
    // p is already below the root, so the links stay and p just becomes Des1.
    std::swap(root->Des1, root->Des2);
  }
  TMLTreeNode* d1 = root->Des1;
  TMLTreeNode* d2 = root->Des2;
  const Extended se = d1->GetSE() + d2->GetSE();
  const Extended total = d1->BLen + d2->BLen;
  // The root's two branches are handled as one, whose whole length sits on the flagged child, or
  // on Des2 when Des1 is not flagged. The other side gets length 0 and is marked fixed.
  TMLTreeNode* receiving = d1->Flag ? d1 : d2;
  TMLTreeNode* other = receiving == d1 ? d2 : d1;
  receiving->BLen = total;
  receiving->SetSE(se);
  other->BLen = 0;
  other->SetSE(0);
  other->FixedBLen = true;
  ComputeNodeHeights();
  // The nodes on the path now have other leaves below them, so their site configurations and
  // partial vectors no longer fit.
  Initialized = false;
}

int64_t TMLTree::MemorySize() const {
  int64_t sum = 0;
  for (const auto& v : Node)
    if (v) sum += v->MemorySize();
  sum += static_cast<int64_t>(NoOfSeqs) * TotalNoOfSites + 205;
  const int32_t rates = Model ? Model->NoOfRates : 1;
  if (Model && Model->SeqDataType == 1)
    sum += EstimateProteinModelMemory(TotalNoOfSites, rates);
  else
    sum += EstimateDNAModelMemory(TotalNoOfSites, rates);
  return sum;
}

int64_t TMLTree::FullMemorySize() const {
  int64_t sum = MemorySize();
  const int64_t patterns = GetNoOfPatterns();
  for (const auto& v : Node) {
    if (!v) continue;
    const int64_t R = v->NoOfRates, S = v->NoOfStates;
    // For 4 states and 4 categories this adds 8 x 16 x 3 = 384 bytes per node. The L0 line below
    // it adds 132 x 1001 = 132132 bytes for an internal node at 1000 patterns.
    sum += 8 * S * S * (R - 1);
    // The nodes over two leaves keep no L0 vectors.
    if (!v->IsOTU() && !(v->Des1->IsOTU() && v->Des2->IsOTU())) sum += (8 * S * R + 4) * (patterns + 1);
  }
  return sum;
}

void TMLTree::CheckMemory() const {
  const int64_t need = FullMemorySize();
  const int64_t available = GetAvailablePhysicalMemory();
  // A negative answer is taken as unknown, and the computation goes ahead.
  if (available < 0 || need <= available) return;
  const double mb = 1024.0 * 1024.0;
  throw EKestError(
      Format("Oh no! The likelihood computation needs about %.0f MB of memory, but only %.0f MB are "
             "available.",
             need / mb, available / mb));
}

Extended TMLTree::MinBLen() const {
  // 2n - 3 is the number of branches of an unrooted binary tree. With 1000 sites and 10 sequences
  // the result is 1 / 17000, about 5.9e-5; with no sites it falls back to 1e-8 rather than
  // dividing by zero.
  const Extended denom = static_cast<Extended>(TotalNoOfSites) * (2.0 * NoOfSeqs - 3.0);
  return denom > 0 ? 1.0 / denom : 1e-8;
}

}  // namespace kest
