// Ancestral states, expected leaf states and site-rate posteriors of the likelihood tree, one site at a time,
// and the copy of a whole tree.
#include <algorithm>
#include <cmath>

#include "divtime/RizIvozComputer.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/tree/MLTree.h"

namespace kest {

namespace {

// The position of a letter is the state index: FillRecords pairs names[i] with entry i of a
// posterior, so reordering either string would relabel the results without any error.
constexpr const char* kNucNames = "ATCG";
constexpr const char* kAminoNames = "ARNDCQEGHILKMFPSTWYV";
// Below this a node's vectors of all categories are scaled up together: the posteriors are ratios within
// one node, so a common factor leaves them as they are while deep trees no longer underflow.
constexpr Extended kTinyVector = 1e-150;
// The reciprocal of kTinyVector: a vector whose largest entry is 1e-200 becomes 1e-50 after one
// step, while 1e-310 needs two.
constexpr Extended kTinyScale = 1e150;

// Internal nodes of the subtree of v (v included), parents before children.
void PreOrder(TMLTreeNode* v, bool WithLeaves, std::vector<TMLTreeNode*>& Order) {
  std::vector<TMLTreeNode*> stack{v};
  while (!stack.empty()) {
    TMLTreeNode* x = stack.back();
    stack.pop_back();
    if (x->IsOTU()) {
      if (WithLeaves) Order.push_back(x);
      continue;
    }
    Order.push_back(x);
    // Des2 goes on the stack first so that Des1 and its whole subtree come out before it. Read
    // backwards, the finished order gives both children before their parent.
    stack.push_back(x->Des2);
    stack.push_back(x->Des1);
  }
}

// W[i] = sum over j of P[i][j] x V[j].
void Through(const TExtMatrix& P, const std::vector<Extended>& V, int32_t S, Extended* W) {
  // W must not be the storage of V: all of V is read again for each row after earlier entries of W
  // have been written.
  for (int32_t i = 0; i < S; ++i) {
    Extended sum = 0;
    for (int32_t j = 0; j < S; ++j) sum += P[i][j] * V[static_cast<size_t>(j)];
    W[i] = sum;
  }
}

Extended Sum(const std::vector<Extended>& V) {
  Extended s = 0;
  for (Extended x : V) s += x;
  return s;
}

// The number of times the vectors were multiplied by kTinyScale.
int32_t ScaleWhenTiny(std::vector<std::vector<Extended>>& Vectors) {
  // One maximum over all categories, so they share the same factor and keep their weights relative
  // to each other.
  Extended largest = 0;
  for (const auto& v : Vectors)
    for (Extended x : v) largest = std::max(largest, x);
  int32_t count = 0;
  // An all-zero set has to leave here, since multiplying zero never lifts it above the threshold
  // and the loop below would not end.
  if (!(largest > 0)) return count;
  while (largest < kTinyVector) {
    for (auto& v : Vectors)
      for (Extended& x : v) x *= kTinyScale;
    largest *= kTinyScale;
    ++count;
  }
  return count;
}

void FillRecords(uint8_t DataType, const Extended* X, bool Answer, TAncStateRecArray& Probs) {
  const char* names = DataType == 0 ? kNucNames : DataType == 1 ? kAminoNames : nullptr;
  if (!names) return;
  const size_t n = DataType == 0 ? 4 : 20;
  // The array only grows; a longer one keeps its extra records untouched.
  if (Probs.size() < n) Probs.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Probs[i].Name = std::string(1, names[i]);
    // Without an answer the names are still filled in and the probabilities are zero.
    Probs[i].Prob = Answer ? static_cast<double>(X[i]) : 0.0;
  }
}

void Normalise(Extended* X, int32_t S) {
  Extended sum = 0;
  for (int32_t i = 0; i < S; ++i) sum += X[i];
  // A zero sum leaves the vector as it is instead of dividing by zero.
  if (sum > 0)
    for (int32_t i = 0; i < S; ++i) X[i] /= sum;
}

// The answer of an internal node from its gap sets: false when only gaps meet there.
bool HasDataAround(const TMLTreeNode& v, int32_t Site) {
  const uint8_t a = v.SubtreeGaps[Site], b = v.Des1SideGaps[Site], c = v.Des2SideGaps[Site];
  // Intersection first, union only when the three sets share nothing. Sets 2, 3, 3 meet in 2,
  // which means gaps only and gives false; sets 2, 2, 1 share nothing, their union is 3, and the
  // answer is true.
  uint8_t set = a & b & c;
  if (set == 0) set = a | b | c;
  return set != 2;
}

Extended CodeSum(const TMLTreeNode& Leaf) {
  // Category 0 is enough because ComputeSiteVectors, which must have run for this site, copies the
  // same code into each category of a leaf.
  return Sum(Leaf.SiteL1[0]);
}

}  // namespace

// Works in two passes. The first goes from the leaves up and fills SiteL1, the likelihood of the
// data below a node; the second goes down and fills SiteL0, the likelihood of the data outside its
// subtree, seen across its own branch. Root gets no SiteL1, so callers must not read a posterior
// there.
void TMLTree::ComputeSiteVectors(int32_t Site, bool WithLeaves) {
  const int32_t S = Model->NoOfStates;
  const int32_t R = Model->NoOfRates;
  // With a single site, identity matrices over A and T give (1,0,0,0) and (0,1,0,0): the product
  // is all zero, while the sum (1,1,0,0) keeps both candidates. Scaling is switched off in this
  // case, so the vectors being added are on the same scale.
  const bool single = NoOfSites == 1;
  for (int32_t i = 0; i < NoOfSeqs; ++i) {
    TMLTreeNode& leaf = *Node[static_cast<size_t>(i)];
    const double* code = leaf.L1.At(0, leaf.L1Config[Site]);
    for (int32_t c = 0; c < R; ++c)
      for (int32_t k = 0; k < S; ++k) leaf.SiteL1[static_cast<size_t>(c)][static_cast<size_t>(k)] = code[k];
  }
  FSiteL1Scale.assign(Node.size(), 0);
  FSiteL0Scale.assign(Node.size(), 0);
  std::vector<TMLTreeNode*> order;
  for (TMLTreeNode* child : {Root->Des1, Root->Des2}) PreOrder(child, false, order);
  std::vector<Extended> a(static_cast<size_t>(S)), b(static_cast<size_t>(S));
  // Backwards through the parents-first order, so the SiteL1 of both children is ready when their
  // parent reads it.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TMLTreeNode* v = *it;
    for (int32_t c = 0; c < R; ++c) {
      const size_t r = static_cast<size_t>(c);
      Through(v->Des1->Prob[r], v->Des1->SiteL1[r], S, a.data());
      Through(v->Des2->Prob[r], v->Des2->SiteL1[r], S, b.data());
      std::vector<Extended>& out = v->SiteL1[r];
      for (int32_t k = 0; k < S; ++k)
        out[static_cast<size_t>(k)] = a[static_cast<size_t>(k)] * b[static_cast<size_t>(k)];
      // One site alone may sit on two zero-length branches to different characters.
      if (single && Sum(out) < 1e-12)
        for (int32_t k = 0; k < S; ++k)
          out[static_cast<size_t>(k)] = a[static_cast<size_t>(k)] + b[static_cast<size_t>(k)];
    }
    // The product carries the factors of both children, so the counts add up: children with 1 and
    // 2 plus one new scaling here make 4.
    FSiteL1Scale[static_cast<size_t>(v->Index)] = FSiteL1Scale[static_cast<size_t>(v->Des1->Index)] +
                                                  FSiteL1Scale[static_cast<size_t>(v->Des2->Index)] +
                                                  (single ? 0 : ScaleWhenTiny(v->SiteL1));
  }
  // Nothing lies above Root, and a vector of ones is neutral in the products of its two children.
  for (auto& x : Root->SiteL0) std::fill(x.begin(), x.end(), 1.0);
  order.clear();
  // The SiteL0 of leaves is refreshed only on request; after a call without WithLeaves it may
  // still belong to another site.
  for (TMLTreeNode* child : {Root->Des1, Root->Des2}) PreOrder(child, WithLeaves, order);
  std::vector<Extended> w(static_cast<size_t>(S));
  for (TMLTreeNode* p : order) {
    TMLTreeNode* anc = p->Anc;
    TMLTreeNode* s = p->Sibling();
    for (int32_t c = 0; c < R; ++c) {
      const size_t r = static_cast<size_t>(c);
      // The data outside p's subtree are those beyond its parent and those below its sibling. Both
      // are brought to the parent, multiplied there, and then carried along p's branch.
      Through(s->Prob[r], s->SiteL1[r], S, w.data());
      const std::vector<Extended>& up = anc->SiteL0[r];
      std::vector<Extended>& out = p->SiteL0[r];
      const TExtMatrix& P = p->Prob[r];
      for (int32_t i = 0; i < S; ++i) {
        Extended sum = 0;
        for (int32_t j = 0; j < S; ++j)
          sum += P[i][j] * up[static_cast<size_t>(j)] * w[static_cast<size_t>(j)];
        out[static_cast<size_t>(i)] = sum;
      }
      if (single && Sum(out) < 1e-12)
        for (int32_t i = 0; i < S; ++i) {
          Extended sum = 0;
          for (int32_t j = 0; j < S; ++j)
            sum += P[i][j] * (up[static_cast<size_t>(j)] + w[static_cast<size_t>(j)]);
          out[static_cast<size_t>(i)] = sum;
        }
    }
    // The SiteL0 of the parent and the SiteL1 of the sibling were multiplied together, so both of
    // their counts pass to p.
    FSiteL0Scale[static_cast<size_t>(p->Index)] = FSiteL0Scale[static_cast<size_t>(anc->Index)] +
                                                  FSiteL1Scale[static_cast<size_t>(s->Index)] +
                                                  (single ? 0 : ScaleWhenTiny(p->SiteL0));
  }
}

// Sites count from 1 and nodes from 0: with 4 sequences the leaves are 0 to 3 and the last valid
// index is 6. A refused request leaves StateProbs zeroed and Probs unchanged.
bool TMLTree::ComputeAncStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs) {
  StateProbs.fill(0.0);
  if (NodeIndex < 0 || NodeIndex > 2 * NoOfSeqs - 2 || Site < 1 || Site > NoOfSites) return false;
  TMLTreeNode& v = *Node[static_cast<size_t>(NodeIndex)];
  if (&v == Root) return false;
  ComputeSiteVectors(Site, false);
  const int32_t S = Model->NoOfStates;
  Extended* X = StateProbs.data();
  bool answer;
  if (v.IsOTU()) {
    // A leaf is judged by its own code alone, not by its neighbours. A code of ones for two states
    // with frequencies 0.3 and 0.1 gives 0.75 and 0.25.
    for (int32_t i = 0; i < S; ++i) X[i] = Model->GetFreq(i) * v.SiteL1[0][static_cast<size_t>(i)];
    Normalise(X, S);
    // A code with a one for each state sums to S and says nothing about the character, so it
    // counts as no answer.
    answer = CodeSum(v) < S;
  } else {
    Extended sum = 0;
    for (int32_t i = 0; i < S; ++i) {
      // Frequencies are applied at v rather than at Root, which relies on a time-reversible model.
      // Categories are added without weights because they are equally likely.
      for (int32_t c = 0; c < Model->NoOfRates; ++c)
        X[i] += Model->GetFreq(i) * v.SiteL0[static_cast<size_t>(c)][static_cast<size_t>(i)] *
                v.SiteL1[static_cast<size_t>(c)][static_cast<size_t>(i)];
      sum += X[i];
    }
    if (sum > 0) {
      Normalise(X, S);
    } else if (NoOfSites == 1) {
      // The data below and above v contradict each other completely, so the two sides are added
      // instead of multiplied, as in ComputeSiteVectors.
      for (int32_t i = 0; i < S; ++i) {
        X[i] = 0;
        for (int32_t c = 0; c < Model->NoOfRates; ++c)
          X[i] += Model->GetFreq(i) * (v.SiteL1[static_cast<size_t>(c)][static_cast<size_t>(i)] +
                                       v.SiteL0[static_cast<size_t>(c)][static_cast<size_t>(i)]);
      }
      Normalise(X, S);
    } else {
      std::fill(X, X + S, 0.0);
    }
    answer = HasDataAround(v, Site);
  }
  FillRecords(Model->SeqDataType, X, answer, Probs);
  return answer;
}

// For a leaf this predicts the state from the rest of the tree and ignores the leaf's own
// character. StateProbs is not touched, so the result of an earlier ComputeAncStateProb survives.
bool TMLTree::ComputeExpectedStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs) {
  if (NodeIndex < 0 || NodeIndex > 2 * NoOfSeqs - 2 || Site < 1 || Site > NoOfSites) return false;
  TMLTreeNode& v = *Node[static_cast<size_t>(NodeIndex)];
  if (&v == Root) return false;
  // Leaves must be included, because their SiteL0 is what the leaf branch reads.
  ComputeSiteVectors(Site, true);
  const int32_t S = Model->NoOfStates;
  std::array<Extended, 20> X{};
  bool answer;
  if (v.IsOTU()) {
    for (int32_t i = 0; i < S; ++i)
      for (int32_t c = 0; c < Model->NoOfRates; ++c)
        X[static_cast<size_t>(i)] +=
            Model->GetFreq(i) * v.SiteL0[static_cast<size_t>(c)][static_cast<size_t>(i)];
    Normalise(X.data(), S);
    // Unlike in ComputeAncStateProb, a code that sums to exactly S still gets an answer, since the
    // prediction does not draw on it.
    answer = static_cast<float>(CodeSum(v)) <= S + 1e-12;
  } else {
    Extended sum = 0;
    for (int32_t i = 0; i < S; ++i) {
      for (int32_t c = 0; c < Model->NoOfRates; ++c)
        X[static_cast<size_t>(i)] += Model->GetFreq(i) *
                                     v.SiteL0[static_cast<size_t>(c)][static_cast<size_t>(i)] *
                                     v.SiteL1[static_cast<size_t>(c)][static_cast<size_t>(i)];
      sum += X[static_cast<size_t>(i)];
    }
    if (NoOfSites == 1 && !(sum > 1e-12)) {
      for (int32_t i = 0; i < S; ++i) {
        X[static_cast<size_t>(i)] = 0;
        for (int32_t c = 0; c < Model->NoOfRates; ++c)
          X[static_cast<size_t>(i)] +=
              Model->GetFreq(i) * (v.SiteL1[static_cast<size_t>(c)][static_cast<size_t>(i)] +
                                   v.SiteL0[static_cast<size_t>(c)][static_cast<size_t>(i)]);
      }
    }
    Normalise(X.data(), S);
    answer = HasDataAround(v, Site);
  }
  FillRecords(Model->SeqDataType, X.data(), answer, Probs);
  return answer;
}

// Entries 0 to R-1 receive the posteriors of the rate categories and entry R that of the invariant
// class; with 4 categories the array needs 5 entries.
bool TMLTree::GetProbOfRateCategoryAtSite(int32_t Site, std::vector<Extended>& Probs) {
  const int32_t R = Model->NoOfRates, S = Model->NoOfStates;
  if (static_cast<int32_t>(Probs.size()) < R + 1) Probs.resize(static_cast<size_t>(R) + 1);
  std::fill(Probs.begin(), Probs.begin() + R, 0.0);
  if (Site < 1 || Site > NoOfSites) return false;
  ComputeSiteVectors(Site, false);
  const int32_t state = Site < static_cast<int32_t>(Model->SiteStates.size())
                            ? Model->SiteStates[static_cast<size_t>(Site)]
                            : kSiteOther;
  if (state == kSiteGap) return false;
  const TMLTreeNode* at = nullptr;
  // Any internal node below Root yields the same site likelihood, so the first one with
  // information will do. Where only gaps surround a node both vectors are ones and sum to 2S. Root
  // does not qualify either, as its SiteL0 of ones already reaches S.
  for (int32_t i = NoOfSeqs; i <= 2 * NoOfSeqs - 2 && !at; ++i) {
    const TMLTreeNode& v = *Node[static_cast<size_t>(i)];
    if (Sum(v.SiteL0[0]) + Sum(v.SiteL1[0]) < S) at = &v;
  }
  if (!at) return false;
  // The site likelihood of each category, frequencies included (without them unequal frequencies would
  // tilt the posterior).
  Extended total = 0;
  for (int32_t c = 0; c < R; ++c) {
    Extended l = 0;
    for (int32_t i = 0; i < S; ++i)
      l += Model->GetFreq(i) * at->SiteL0[static_cast<size_t>(c)][static_cast<size_t>(i)] *
           at->SiteL1[static_cast<size_t>(c)][static_cast<size_t>(i)];
    Probs[static_cast<size_t>(c)] = l;
    total += l;
  }
  Probs[static_cast<size_t>(R)] = 0;
  if (!(total > 0)) {
    std::fill(Probs.begin(), Probs.begin() + R, 0.0);
    return false;
  }
  // The invariant class's posterior at a site it can explain, weighed against the variable classes at the
  // same site: within 0 and 1 whatever the site counts.
  Extended invariant = 0;
  const Extended invarFreq = Model->InvarSiteFreq(Site);
  // All three conditions also keep the logarithm of the invariant term away from zero.
  if (Model->UseInvar && invarFreq > 0 && Model->Invar > 0) {
    // The vectors may carry scale factors: compare on the log scale.
    const int32_t scales =
        FSiteL0Scale[static_cast<size_t>(at->Index)] + FSiteL1Scale[static_cast<size_t>(at->Index)];
    // The total is too large by kTinyScale to the power of scales, so that many logarithms are
    // taken off; two scalings subtract about 690.8.
    const Extended lnVariable = std::log((1.0 - Model->Invar) / R * total) - scales * std::log(kTinyScale);
    const Extended lnInvariant = std::log(Model->Invar * invarFreq);
    // The same as invariant / (invariant + variable), without leaving the log scale for tiny
    // values: likelihoods of 0.03 and 0.01 give 1 / (1 + 1/3) = 0.75.
    invariant = 1.0 / (1.0 + std::exp(lnVariable - lnInvariant));
  }
  Probs[static_cast<size_t>(R)] = invariant;
  // The categories share what the invariant class leaves, so all R + 1 entries sum to 1. With 0.75
  // invariant and likelihoods in the ratio 1 to 3, two categories get 0.0625 and 0.1875.
  for (int32_t c = 0; c < R; ++c)
    Probs[static_cast<size_t>(c)] = (1.0 - invariant) * Probs[static_cast<size_t>(c)] / total;
  return true;
}

void TMLTree::Assign(const TMLTree& Source) {
  // Copying onto itself would destroy the source nodes at Node.clear() before they are read.
  if (&Source == this) return;
  if (L0L1Thread) StopL0L1Thread(false);
  if (Source.Seqs) {
    // The copy owns its sequences, so it does not depend on how long the source lives.
    OwnSeqs = std::make_unique<TStringList>();
    OwnSeqs->Assign(*Source.Seqs);
    Seqs = OwnSeqs.get();
  }
  if (Source.Model) {
    // The copy keeps the model's class: the base class cannot compute transition probabilities.
    OwnModel = CopySubstitutionModel(Source.Model);
    Model = OwnModel.get();
  }
  NoOfSeqs = Source.NoOfSeqs;
  NoOfSites = Source.NoOfSites;
  TotalNoOfSites = Source.TotalNoOfSites;
  LogLikelihood = Source.LogLikelihood;
  NoOfThreads = Source.NoOfThreads;
  Initialized = Source.Initialized;
  MaxIter = Source.MaxIter;
  Precision = Source.Precision;
  Delta = Source.Delta;
  UseOutgroup = Source.UseOutgroup;
  OrgDes1 = Source.OrgDes1;
  OrgDes2 = Source.OrgDes2;
  PatternCount = Source.PatternCount;
  PatternWeight = Source.PatternWeight;
  Kernels = Source.Kernels;
  FL1Stale = Source.FL1Stale;
  if (!RizIvozComputer) RizIvozComputer = std::make_unique<TRizIvozComputer>();
  // The cached order points at the nodes about to go.
  FOrder = {};
  Node.clear();
  // Slots that are empty in the source stay null here, so positions in both trees agree.
  Node.resize(Source.Node.size());
  const int32_t rates = Model ? Model->NoOfRates : 1;
  for (size_t i = 0; i < Source.Node.size(); ++i) {
    const TMLTreeNode* s = Source.Node[i].get();
    if (!s) continue;
    Node[i] = std::make_unique<TMLTreeNode>(s->Index, s->IsOTU(), s->NoOfSeqs, s->NoOfSites, rates,
                                            s->NoOfStates, TotalNoOfSites);
    Node[i]->Assign(*s);
  }
  // Translates a node of the source into its counterpart here. This needs each node's Index to
  // equal its position in Node.
  auto own = [this](const TMLTreeNode* p) { return p ? Node[static_cast<size_t>(p->Index)].get() : nullptr; };
  // Links are set in a second pass because a parent or child may sit at a later position and not
  // exist during the first.
  for (size_t i = 0; i < Node.size(); ++i)
    if (Node[i]) {
      const TMLTreeNode* s = Source.Node[i].get();
      Node[i]->Anc = own(s->Anc);
      Node[i]->Des1 = own(s->Des1);
      Node[i]->Des2 = own(s->Des2);
    }
  Root = own(Source.Root);
}

std::unique_ptr<TMLTree> TMLTree::CreateCopy(const TMLTree& Source) {
  std::unique_ptr<TMLTree> copy(new TMLTree());
  // A source without sequences or model leaves the copy with whatever the default constructor set
  // for them.
  copy->Assign(Source);
  return copy;
}

}  // namespace kest
