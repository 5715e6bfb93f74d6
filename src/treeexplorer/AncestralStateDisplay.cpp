#include "treeexplorer/AncestralStateDisplay.h"

#include "core/SequenceCharCodes.h"
#include "results/AncStatesExport.h"
#include "tree/TreeData.h"
#include "treebuild/ComputeParsimInfo.h"

namespace kest {

std::string MPStateText(uint32_t set, bool nucleotides, TAncStateMode mode) {
  switch (mode) {
    case asmShowAll:
      return nucleotides ? NucBitsToString(set) : AminoBitsToString(set);
    case asmExtended:
    case asmHideAmbiguous: {
      const char c = nucleotides ? NucBitsToIupacChar(set) : AminoBitsToChar(set);
      if (mode == asmHideAmbiguous && !(nucleotides ? IsNucleotideChar(c) : IsAminoAcidChar(c))) return {};
      return std::string(1, c);
    }
    default:
      return {};
  }
}

std::vector<std::string> MPStateTexts(TComputeParsimInfo& info, const TTreeData& tree, int32_t site,
                                      TAncStateMode mode) {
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
  probability = -1;
  states.clear();
  const bool ok = source.GetAncStateProb(states, node, site);
  const double first = ok && !states.empty() ? states.front().Prob : 0.0;
  switch (mode) {
    case asmShowAll:
      for (const TAncStateRec& r : states)
        if ((ok ? r.Prob : 0.0) >= 0.05 - 1e-12) text += r.Name;
      probability = first;
      break;
    case asmMostProbable:
      if (!states.empty()) text = states.front().Name;
      probability = first;
      break;
    case asmHideAmbiguous:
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

bool AncStatesAvailable(const TAncStateAvailability& a) {
  if (a.Subsampling) return false;
  return a.AnyProcedure && a.Traditional && a.Rectangular && !a.Condensed && a.TreeIndex != 0;
}

// ---- Navigators ----

TMPAncestralStatesNavigation::TMPAncestralStatesNavigation(TComputeParsimInfo& info, bool useIupacCodes)
    : UseIupacCodes(useIupacCodes), FInfo(info) {}

std::string TMPAncestralStatesNavigation::GetStateText(int64_t node) const {
  const uint32_t set =
      node >= 0 && static_cast<size_t>(node) < FSets.size() ? FSets[static_cast<size_t>(node)] : 0u;
  if (!FInfo.IsNucData()) return AminoBitsToString(set);
  return UseIupacCodes ? std::string(1, NucBitsToIupacChar(set)) : NucBitsToString(set);
}

bool TMPAncestralStatesNavigation::Differs(int64_t node, int64_t ancestor, int32_t site) {
  FInfo.ComputeSiteAncStates(site, FSets);
  return GetStateText(node) != GetStateText(ancestor);
}

int64_t TMPAncestralStatesNavigation::NextChangeSite(int64_t node, int64_t ancestor, int64_t site) {
  const int64_t n = FInfo.NoOfSites;
  if (site >= n) return -1;
  for (int64_t s = site; s < n; ++s)
    if (Differs(node, ancestor, static_cast<int32_t>(s))) return s + 1;
  return -1;
}

int64_t TMPAncestralStatesNavigation::PreviousChangeSite(int64_t node, int64_t ancestor, int64_t site) {
  const int64_t n = FInfo.NoOfSites;
  if (site > n || site <= 1) return -1;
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
  const std::string a = FNodeStates.empty() ? std::string() : FNodeStates.front().Name;
  const std::string b = FAncStates.empty() ? std::string() : FAncStates.front().Name;
  return a != b;
}

int64_t TMLAncestralStatesNavigation::NextChangeSite(int64_t node, int64_t ancestor, int64_t site) {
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
