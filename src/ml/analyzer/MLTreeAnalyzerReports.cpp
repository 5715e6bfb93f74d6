// The analyzer's reports of ancestral states and site rates: records by probability or by name, text lines,
// most probable ancestral sequences and the leaves' expected states.
#include <algorithm>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "ml/analyzer/MLTreeAnalyzer.h"

namespace kest {

namespace {

// Model indices in alphabetical order of the state names.
constexpr int kNucAlphabetical[4] = {0, 2, 3, 1};
// Entry k is the model index of the k-th state name, matching the order "ARNDCQEGHILKMFPSTWYV"
// used in NamedRecords. For example entry 1 is 4, where C stands in the model's order, and entry
// 17 is 19, where V stands. A change to either order needs a change to the other.
constexpr int kAminoAlphabetical[20] = {0, 4, 3, 6, 13, 7, 8, 9, 11, 10, 12, 2, 14, 5, 1, 15, 16, 19, 17, 18};

// The sort is stable, so states of equal probability keep the order they came in. Which state ends
// in slot 0 on a tie is therefore repeatable, and GetAncestralSeqs depends on that slot.
void SortByProb(TAncStateRecArray& Recs) {
  std::stable_sort(Recs.begin(), Recs.end(),
                   [](const TAncStateRec& a, const TAncStateRec& b) { return a.Prob > b.Prob; });
}

void SortByName(TAncStateRecArray& Recs) {
  std::stable_sort(Recs.begin(), Recs.end(),
                   [](const TAncStateRec& a, const TAncStateRec& b) { return a.Name < b.Name; });
}

// Reorders the caller's records in place and appends to Lines without clearing it, so callers
// clear it first.
void AddLines(TAncStateRecArray& Recs, int Decimals, TStringList& Lines) {
  SortByProb(Recs);
  for (const TAncStateRec& r : Recs) Lines.Add(r.Name + "=" + FloatToStrF(r.Prob, ffFixed, 12, Decimals));
}

// A null model counts as nucleotide data and gives 4.
size_t StatesOf(const TGammaRateVariationModel* Model) {
  return Model && Model->SeqDataType == 1 ? 20 : 4;
}

// Records named in the model's order with probability 0.
TAncStateRecArray NamedRecords(const TGammaRateVariationModel* Model) {
  const char* names = StatesOf(Model) == 20 ? "ARNDCQEGHILKMFPSTWYV" : "ATCG";
  TAncStateRecArray recs(StatesOf(Model));
  for (size_t i = 0; i < recs.size(); ++i) recs[i].Name = std::string(1, names[i]);
  return recs;
}

}  // namespace

bool TMLTreeAnalyzer::GetProbOfRateCategoryAtSite(int32_t Site, std::vector<Extended>& Probs) {
  return MLTree && MLTree->GetProbOfRateCategoryAtSite(Site, Probs);
}

bool TMLTreeAnalyzer::ComputeAncStateProb(int32_t Node, int32_t Site, TAncStateRecArray& Recs) {
  return MLTree && MLTree->ComputeAncStateProb(Node, Site, Recs);
}

bool TMLTreeAnalyzer::GetAncStateProb(TAncStateRecArray& Recs, int64_t Node, int64_t Site) {
  // The member is refilled for each call, so nothing of the previous node or site survives in it,
  // and it keeps the latest answer after the call.
  AncStates.assign(StatesOf(Model.get()), TAncStateRec());
  const bool result = ComputeAncStateProb(static_cast<int32_t>(Node), static_cast<int32_t>(Site), AncStates);
  SortByProb(AncStates);
  // Recs grows but never shrinks: a caller passing 20 records for nucleotide data gets the first 4
  // replaced and the other 16 left as they were.
  if (Recs.size() < AncStates.size()) Recs.resize(AncStates.size());
  std::copy(AncStates.begin(), AncStates.end(), Recs.begin());
  return result;
}

bool TMLTreeAnalyzer::GetAncStateProbAsText(int32_t Node, int32_t Site, TStringList& Lines) {
  Lines.Clear();
  TAncStateRecArray recs(StatesOf(Model.get()));
  const bool result = ComputeAncStateProb(Node, Site, recs);
  AddLines(recs, 6, Lines);
  return result;
}

bool TMLTreeAnalyzer::GetAncStateProbAlphabetical(int32_t Node, int32_t Site, TAncStateRecArray& Recs) {
  TAncStateRecArray local(20);
  const bool result = ComputeAncStateProb(Node, Site, local);
  const bool amino = StatesOf(Model.get()) == 20;
  const int* order = amino ? kAminoAlphabetical : kNucAlphabetical;
  const size_t n = amino ? 20 : 4;
  if (Recs.size() < n) Recs.resize(n);
  // Picks by model index instead of sorting, so the records must still be in the model's order
  // here. For nucleotides k = 1 reads index 2, which is C in "ATCG".
  for (size_t k = 0; k < n; ++k) Recs[k] = local[static_cast<size_t>(order[k])];
  return result;
}

void TMLTreeAnalyzer::GetExpectedStateProb(int32_t Node, int32_t Site, TAncStateRecArray& Recs) {
  Recs = NamedRecords(Model.get());
  // The names are set beforehand, so without a tree or on a failed computation the caller still
  // gets one record a state, with any partly written probabilities put back to 0.
  if (!MLTree || !MLTree->ComputeExpectedStateProb(Node, Site, Recs))
    for (TAncStateRec& r : Recs) r.Prob = 0;
  SortByName(Recs);
}

bool TMLTreeAnalyzer::GetExpectedStateProbAsText(int32_t Node, int32_t Site, TStringList& Lines) {
  Lines.Clear();
  TAncStateRecArray recs(StatesOf(Model.get()));
  const bool result = MLTree && MLTree->ComputeExpectedStateProb(Node, Site, recs);
  AddLines(recs, 10, Lines);
  return result;
}

bool TMLTreeAnalyzer::GetExpectedStateProbSortedAsText(int32_t Node, int32_t Site, TStringList& Lines) {
  GetExpectedStateProbAsText(Node, Site, Lines);
  // Lines begin with the state's name, so sorting the text replaces the order by probability with
  // one by name.
  Lines.Sort();
  return Lines.Count() > 0;
}

void TMLTreeAnalyzer::GetAllExpectedStateProbs(int32_t Node, std::vector<TAncStateRecArray>& Probs) {
  Probs.resize(static_cast<size_t>(NoOfSites()));
  // Sites count from 1 and slots from 0, so site 1 goes to slot 0.
  for (int32_t s = 1; s <= NoOfSites(); ++s) GetExpectedStateProb(Node, s, Probs[static_cast<size_t>(s - 1)]);
}

void TMLTreeAnalyzer::GetAncestralSeqs(std::vector<std::unique_ptr<TAncestralSeq>>& Result) {
  const int32_t n = NoOfSeqs();
  Result.clear();
  // Internal nodes run from n to 2n - 2, one fewer than the slots. With n = 4, nodes 4, 5 and 6
  // fill slots 0 to 2 and slot 3 stays null, which readers of the list have to expect.
  Result.resize(static_cast<size_t>(n));
  TAncStateRecArray recs(StatesOf(Model.get()));
  for (int32_t i = n; i <= 2 * n - 2; ++i) {
    std::string seq(static_cast<size_t>(NoOfSites()), '-');
    for (int32_t s = 1; s <= NoOfSites(); ++s) {
      // A site whose states can't be computed keeps the '-' it was filled with.
      if (!GetAncStateProb(recs, i, s)) continue;
      // GetAncStateProb returns its records sorted by falling probability, so slot 0 is the most
      // probable state.
      seq[static_cast<size_t>(s - 1)] = recs[0].Name[0];
    }
    Result[static_cast<size_t>(i - n)] = std::make_unique<TAncestralSeq>(i, std::move(seq));
  }
}

void TMLTreeAnalyzer::GetAllAncStates(const std::vector<std::vector<TAncStatesReceiver*>>& States) {
  if (StatesOf(Model.get()) == 20)
    throw EKestError("Application Error: invalid data type specified for GetAllAncStates");
  if (!MLTree) return;
  TAncStateRecArray recs;
  for (int32_t i = 0; i < NoOfSeqs() && i < static_cast<int32_t>(States.size()); ++i) {
    // When a leaf is itself the root, its receivers are left untouched.
    if (MLTree->Node[static_cast<size_t>(i)].get() == MLTree->Root) continue;
    const auto& row = States[static_cast<size_t>(i)];
    for (int32_t s = 1; s <= NoOfSites() && s <= static_cast<int32_t>(row.size()); ++s) {
      GetExpectedStateProb(i, s, recs);
      // A null receiver is allowed and marks a site nobody wants.
      if (row[static_cast<size_t>(s - 1)]) row[static_cast<size_t>(s - 1)]->SetStates(recs, true);
    }
  }
}

}  // namespace kest
