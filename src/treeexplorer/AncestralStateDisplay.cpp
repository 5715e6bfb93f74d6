/*
 * Produces the text shown for ancestral states at tree nodes, from parsimony state sets or from
 * likelihood probabilities, and finds sites where a node and its ancestor differ. When the shown
 * tree is not the one the states were computed on, MatchNodesBySides pairs the nodes of the two
 * and TShownTreeAncStateSource uses that map to translate each node query. The two navigators
 * search site by site from a 1-based position and return a 1-based site, or -1 when there is none.
 * Parsimony computations take 0-based sites and likelihood sources 1-based ones, so the
 * conversions between them matter.
 */
#include "treeexplorer/AncestralStateDisplay.h"

#include <algorithm>
#include <map>

#include "core/SequenceCharCodes.h"
#include "tree/TreeData.h"
#include "treebuild/ComputeParsimInfo.h"

namespace kest {

// Parsimony sets carry no probabilities, so asmMostProbable gives an empty text here, just as
// asmShowNone does.
std::string MPStateText(uint32_t set, bool nucleotides, TAncStateMode mode) {
  switch (mode) {
    case asmShowAll:
      return nucleotides ? NucBitsToString(set) : AminoBitsToString(set);
    case asmExtended:
    case asmHideAmbiguous: {
      const char c = nucleotides ? NucBitsToIupacChar(set) : AminoBitsToChar(set);
      // The two modes share one character for the whole set; this one shows it only if the
      // alphabet's own test accepts it, while asmExtended shows it as it is.
      if (mode == asmHideAmbiguous && !(nucleotides ? IsNucleotideChar(c) : IsAminoAcidChar(c))) return {};
      return std::string(1, c);
    }
    default:
      return {};
  }
}

std::vector<std::string> MPStateTexts(TComputeParsimInfo& info, const TTreeData& tree, int32_t site,
                                      TAncStateMode mode) {
  // The tree has to be set before the sets are computed. The result holds one text per set, in the
  // order ComputeSiteAncStates returns them.
  info.SetTreeData(tree);
  std::vector<uint32_t> sets;
  info.ComputeSiteAncStates(site, sets);
  std::vector<std::string> texts;
  texts.reserve(sets.size());
  for (uint32_t s : sets) texts.push_back(MPStateText(s, info.IsNucData(), mode));
  return texts;
}

std::string MLStateText(TAncStateSource& source, int64_t node, int32_t site, TAncStateMode mode) {
  TAncStateRecArray states;
  // site is 0-based here, unlike in GetMLAncState, which passes its 1-based site straight on.
  if (!source.GetAncStateProb(states, node, site + 1) || states.empty()) return "-";
  switch (mode) {
    case asmShowAll: {
      // Generous at the threshold: what rounds to 0.05 on screen is listed.
      std::string text;
      for (const TAncStateRec& r : states)
        if (r.Prob >= 0.05 - 0.001) text += r.Name;
      return text;
    }
    case asmMostProbable:
      // Takes the first state as the most probable one, so the source must return its states in
      // descending order of probability.
      return states.front().Name;
    case asmHideAmbiguous:
      return states.front().Prob >= 0.95 - 1e-12 ? states.front().Name : std::string();
    default:
      return {};
  }
}

void GetMLAncState(TAncStateSource& source, int64_t node, int64_t site, TAncStateRecArray& states,
                   TAncStateMode mode, double& probability, std::string& text) {
  text.clear();
  // -1 means that no probability applies. It remains for the modes that show nothing and for a
  // state hidden as ambiguous, while a failed query in the other modes gives 0.
  probability = -1;
  states.clear();
  const bool ok = source.GetAncStateProb(states, node, site);
  const double first = ok && !states.empty() ? states.front().Prob : 0.0;
  switch (mode) {
    case asmShowAll:
      // After a failed query every state counts as 0, so none is listed even if the array was
      // filled.
      for (const TAncStateRec& r : states)
        if ((ok ? r.Prob : 0.0) >= 0.05 - 1e-12) text += r.Name;
      probability = first;
      break;
    case asmMostProbable:
      if (!states.empty()) text = states.front().Name;
      probability = first;
      break;
    case asmHideAmbiguous:
      // A first state at 0.97 gives its name and 0.97; at 0.80 the text stays empty and the
      // probability -1. A failed query gives 0 and the first name, if there is one.
      if (ok && !states.empty()) {
        if (states.front().Prob >= 0.95 - 1e-12) {
          text = states.front().Name;
          probability = states.front().Prob;
        }
      } else {
        if (!states.empty()) text = states.front().Name;
        probability = 0;
      }
      break;
    default:
      break;
  }
}

namespace {

// The three sides of every node as sorted taxon bit sets; the root's third side is empty.
std::vector<std::vector<uint64_t>> SideKeys(const TTreeData& t) {
  // Tips are nodes 0 to n - 1 and internal nodes n to 2n - 2, with GetNode(k) describing node n +
  // k. Each set has one bit per taxon: taxon 70 is bit 6 of word 1.
  const int32_t n = t.NoOfOTUs();
  const size_t words = static_cast<size_t>((n + 63) / 64);
  std::vector<std::vector<uint64_t>> below(static_cast<size_t>(2 * n - 1), std::vector<uint64_t>(words, 0));
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t i = 0; i < n; ++i)
    below[static_cast<size_t>(i)][static_cast<size_t>(i / 64)] |= 1ull << (i % 64);
  std::vector<std::pair<int32_t, int32_t>> kids(static_cast<size_t>(2 * n - 1), {-1, -1});
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeInfo v = t.GetNode(k);
    kids[static_cast<size_t>(n + k)] = {v.des1, v.des2};
    parent[static_cast<size_t>(v.des1)] = parent[static_cast<size_t>(v.des2)] = n + k;
  }
  // Children may carry higher numbers than their parent: settle until nothing changes.
  for (bool grew = true; grew;) {
    // Each pass rebuilds every internal node's set as the union of its children's. Sets only gain
    // taxa, so in a tree the passes come to an end; one is enough when children have lower numbers
    // than their parents.
    grew = false;
    for (int32_t v = n; v < 2 * n - 1; ++v) {
      std::vector<uint64_t> u(words, 0);
      for (int32_t d : {kids[static_cast<size_t>(v)].first, kids[static_cast<size_t>(v)].second})
        for (size_t w = 0; w < words; ++w) u[w] |= below[static_cast<size_t>(d)][w];
      if (u != below[static_cast<size_t>(v)]) {
        below[static_cast<size_t>(v)] = u;
        grew = true;
      }
    }
  }
  std::vector<uint64_t> all(words, 0);
  for (int32_t i = 0; i < n; ++i) all[static_cast<size_t>(i / 64)] |= 1ull << (i % 64);
  std::vector<std::vector<uint64_t>> keys(static_cast<size_t>(2 * n - 1));
  for (int32_t v = 0; v < 2 * n - 1; ++v) {
    std::vector<std::vector<uint64_t>> sides;
    const auto& b = below[static_cast<size_t>(v)];
    std::vector<uint64_t> rest(words);
    for (size_t w = 0; w < words; ++w) rest[w] = all[w] & ~b[w];
    if (v < n) {
      // The empty third side gives tips a key of the same length as internal nodes.
      sides = {b, rest, std::vector<uint64_t>(words, 0)};
    } else {
      sides = {below[static_cast<size_t>(kids[static_cast<size_t>(v)].first)],
               below[static_cast<size_t>(kids[static_cast<size_t>(v)].second)], rest};
    }
    // Sorting makes the key independent of child order and of where the tree is rooted. With taxa
    // 0 to 3, the node joining 0 and 1 has the sides {0}, {1} and {2, 3} wherever the root lies.
    std::sort(sides.begin(), sides.end());
    for (const auto& side : sides)
      keys[static_cast<size_t>(v)].insert(keys[static_cast<size_t>(v)].end(), side.begin(), side.end());
  }
  return keys;
}

}  // namespace

std::vector<int32_t> MatchNodesBySides(const TTreeData& shown, const TTreeData& source) {
  // Both trees must number their taxa alike, since keys are compared bit by bit. A shown node
  // whose three sides do not occur in source stays at -1.
  const auto a = SideKeys(shown), b = SideKeys(source);
  std::map<std::vector<uint64_t>, int32_t> index;
  // Keys can repeat: a root with a tip as a child has the same sides as that tip. emplace keeps
  // the first entry, so the lower number, the tip, wins.
  for (size_t v = 0; v < b.size(); ++v) index.emplace(b[v], static_cast<int32_t>(v));
  std::vector<int32_t> map(a.size(), -1);
  for (size_t v = 0; v < a.size(); ++v)
    if (auto it = index.find(a[v]); it != index.end()) map[v] = it->second;
  return map;
}

// nodeMap is indexed by shown node and holds the source node or -1, the form MatchNodesBySides
// returns.
TShownTreeAncStateSource::TShownTreeAncStateSource(TAncStateSource& source, std::vector<int32_t> nodeMap)
    : FSource(source), FMap(std::move(nodeMap)) {}

int32_t TShownTreeAncStateSource::NoOfSeqs() const {
  return FSource.NoOfSeqs();
}

int64_t TShownTreeAncStateSource::NoOfSites() const {
  return FSource.NoOfSites();
}

// Sequence indexes pass through unchanged; only node numbers go through the map.
std::string TShownTreeAncStateSource::SeqName(int32_t i) const {
  return FSource.SeqName(i);
}

int32_t TShownTreeAncStateSource::SourceNode(int64_t node) const {
  return node >= 0 && static_cast<size_t>(node) < FMap.size() ? FMap[static_cast<size_t>(node)] : -1;
}

// Without a counterpart the source is not asked and states is left untouched, so a caller that
// reuses the array must clear it first.
bool TShownTreeAncStateSource::GetAncStateProb(TAncStateRecArray& states, int64_t node, int64_t site) {
  const int32_t v = SourceNode(node);
  return v >= 0 && FSource.GetAncStateProb(states, v, site);
}

std::string TShownTreeAncStateSource::ParentOfLabel(int32_t node) const {
  const int32_t v = SourceNode(node);
  return v >= 0 ? FSource.ParentOfLabel(v) : std::string();
}

bool AncStatesAvailable(const TAncStateAvailability& a) {
  // Subsampling rules the display out whatever the other flags say.
  if (a.Subsampling) return false;
  return a.AnyProcedure && a.Traditional && a.Rectangular && !a.Condensed && a.TreeIndex != 0;
}

// ---- Navigators ----

TMPAncestralStatesNavigation::TMPAncestralStatesNavigation(TComputeParsimInfo& info, bool useIupacCodes)
    : UseIupacCodes(useIupacCodes), FInfo(info) {}

// Reads the sets left by the last Differs call, so the text belongs to the site tested last; after
// a successful search that is the site found. A node outside the sets reads as the empty set.
std::string TMPAncestralStatesNavigation::GetStateText(int64_t node) const {
  const uint32_t set =
      node >= 0 && static_cast<size_t>(node) < FSets.size() ? FSets[static_cast<size_t>(node)] : 0u;
  if (!FInfo.IsNucData()) return AminoBitsToString(set);
  return UseIupacCodes ? std::string(1, NucBitsToIupacChar(set)) : NucBitsToString(set);
}

bool TMPAncestralStatesNavigation::Differs(int64_t node, int64_t ancestor, int32_t site) {
  // Recomputes the sets of the whole tree for this site, so a search costs one such computation
  // per site visited.
  FInfo.ComputeSiteAncStates(site, FSets);
  return GetStateText(node) != GetStateText(ancestor);
}

int64_t TMPAncestralStatesNavigation::NextChangeSite(int64_t node, int64_t ancestor, int64_t site) {
  const int64_t n = FInfo.NoOfSites;
  if (site >= n) return -1;
  // s is 0-based, so starting at the 1-based site already means the one after it: from site 5 the
  // first test is s = 5, which is site 6. Passing 0 starts at the first site.
  for (int64_t s = site; s < n; ++s)
    if (Differs(node, ancestor, static_cast<int32_t>(s))) return s + 1;
  return -1;
}

int64_t TMPAncestralStatesNavigation::PreviousChangeSite(int64_t node, int64_t ancestor, int64_t site) {
  const int64_t n = FInfo.NoOfSites;
  if (site > n || site <= 1) return -1;
  // Minus 2 converts to 0-based and steps back one: from site 5 the first test is s = 3, which is
  // site 4.
  for (int64_t s = site - 2; s >= 0; --s)
    if (Differs(node, ancestor, static_cast<int32_t>(s))) return s + 1;
  return -1;
}

TMLAncestralStatesNavigation::TMLAncestralStatesNavigation(TAncStateSource* source) : FSource(source) {}

bool TMLAncestralStatesNavigation::Differs(int64_t node, int64_t ancestor, int64_t site) {
  FNodeStates.clear();
  FAncStates.clear();
  FSource->GetAncStateProb(FNodeStates, node, site);
  FSource->GetAncStateProb(FAncStates, ancestor, site);
  // A node without states compares as an empty name, so two unknown nodes do not differ, but a
  // known and an unknown one do.
  const std::string a = FNodeStates.empty() ? std::string() : FNodeStates.front().Name;
  const std::string b = FAncStates.empty() ? std::string() : FAncStates.front().Name;
  return a != b;
}

int64_t TMLAncestralStatesNavigation::NextChangeSite(int64_t node, int64_t ancestor, int64_t site) {
  // A null source counts as having no sites, so a search from site 0 or later returns -1 before
  // Differs would use the pointer.
  const int64_t n = FSource ? FSource->NoOfSites() : 0;
  if (site >= n) return -1;
  for (int64_t s = site + 1; s <= n; ++s)
    if (Differs(node, ancestor, s)) return s;
  return -1;
}

int64_t TMLAncestralStatesNavigation::PreviousChangeSite(int64_t node, int64_t ancestor, int64_t site) {
  const int64_t n = FSource ? FSource->NoOfSites() : 0;
  if (site > n || site <= 1) return -1;
  for (int64_t s = site - 1; s >= 1; --s)
    if (Differs(node, ancestor, s)) return s;
  return -1;
}

}  // namespace kest
