#include <filesystem>
#include <memory>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisInfoParts.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/RuntimeProgress.h"

namespace kest {

namespace {

constexpr int kHelpGroups = 4512;
constexpr int kPleaseWaitAbove = 1000;

// The group check an operation needs: the least number of groups and the message without them.
struct TGroupNeed {
  int Least = 0;
  const char* Message = "";
};

TGroupNeed GroupNeedOf(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoWithinGroupMean:
    case dtdoSelectionZGpTest:
      return {1, "At least one group must be defined."};
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
      return {2, "At least two groups must be defined."};
    case dtdoAvgDiversityWithinSubPops:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      return {2, "At least two groups (subpopulations) must be defined."};
    case dtdoAvgDiversityForEntirePop:
      return {
          1,
          "At least one group must be defined to use this option.  If you wish to calculate mean distance, "
          "please use the \"Overall mean...\" option in the Distances menu."};
    default:
      return {};
  }
}

// Blanks squeezed to one and the ends trimmed, as group lines name their taxa.
std::string NormalisedName(const std::string& name) {
  std::string out;
  for (char c : Trim(name)) {
    if (static_cast<unsigned char>(c) <= ' ') {
      if (!out.empty() && out.back() == ' ') continue;
      c = ' ';
    }
    out += c;
  }
  return out;
}

}  // namespace

void TAnalysisInfo::SetupOtuInfos(TDistTreeDlgOption operation, const std::vector<TOtuInfo*>& usedTaxa) {
  NoOfSeqs = NoOfGps = NoOfSites = 0;
  std::unique_ptr<TPleaseWait> wait;
  if (static_cast<int>(usedTaxa.size()) > kPleaseWaitAbove) {
    wait = std::make_unique<TPleaseWait>();
    wait->SetMarquee();
    wait->SetShowCancel(false);
    wait->SetAction("Please Wait...");
    wait->SetCaption("Setting up OTU information...");
    wait->Show();
  }
  const IAnalysisInfoParts& parts = AnalysisInfoParts();
  const bool groupOp = IsGroupOperation(operation);
  auto taxa = std::make_unique<std::vector<TOtuInfo*>>();
  for (TOtuInfo* otu : usedTaxa)
    if (!groupOp || !parts.OtuGroupName(*otu).empty()) taxa->push_back(otu);
  MyGpIds.clear();
  SetMyUsedOtuInfos(std::move(taxa));
  const std::vector<TOtuInfo*>& used = *MyUsedOtuInfos;
  MyOtuNames.Clear();
  for (const TOtuInfo* otu : used) MyOtuNames.Add(parts.OtuName(*otu));
  RebuildGroupNamesFrom(used);
  NoOfSeqs = static_cast<int32_t>(used.size());
  std::set<std::string> groups;
  for (const TOtuInfo* otu : used)
    if (const std::string g = parts.OtuGroupName(*otu); !g.empty()) groups.insert(LowerCase(g));
  NoOfGps = static_cast<int32_t>(groups.size());

  if (const TGroupNeed need = GroupNeedOf(operation); NoOfGps < need.Least) {
    wait.reset();
    RaiseErrorMessage(kHelpGroups, need.Message);
  }
  if (const int least = MinTaxaForOperation(operation); NoOfSeqs < least) {
    const std::string n = std::to_string(least);
    if (operation == dtdoWithinGroupMean)
      throw EKestError("At least " + n + " taxa are required to be in the groups analyzed");
    if (operation == dtdoMLCodonOmega)
      throw EKestError("At least " + n + " taxa are required for the codon selection analysis");
    throw EKestError("At least " + n + " taxa are required for " + LowerCase(OperationTypeString(operation)) +
                     ".");
  }
  if (groupOp) {
    MyGpIds.assign(used.size(), -1);
    int32_t next = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
      const std::string g = parts.OtuGroupName(*used[i]);
      if (g.empty()) break;
      if (MyGpIds[i] >= 0) continue;
      for (std::size_t j = i; j < used.size(); ++j)
        if (MyGpIds[j] < 0 && SameText(parts.OtuGroupName(*used[j]), g)) MyGpIds[j] = next;
      ++next;
    }
  }
  if (ARP) {
    ARP->UpdateRunStatusInfo("No. of Taxa", std::to_string(NoOfSeqs));
    if (NoOfGps > 0) ARP->UpdateRunStatusInfo("No. of Groups", std::to_string(NoOfGps));
  }
}

bool TAnalysisInfo::LoadGroupsFile(const std::string& fileName, const TStringList& taxonNames) {
  if (!std::filesystem::exists(fileName))
    throw EKestError("The specified groups file does not exist (" + fileName + ")");
  TGroupInfo& groups = GroupInfo();
  groups.LoadFromFile(fileName);
  const TStringList lines = groups.GroupNames;
  if (lines.Count() == 0) throw EKestError("no group information found");
  for (int i = 0; i < lines.Count(); ++i)
    if (Trim(lines.Names(i)).empty() || Trim(lines.ValueFromIndex(i)).empty())
      throw EKestError("Invalid group information - " + lines[i]);
  bool result = false;
  for (int t = 0; t < taxonNames.Count(); ++t)
    for (int i = 0; i < lines.Count(); ++i) {
      if (!SameText(NormalisedName(lines.Names(i)), NormalisedName(taxonNames[t]))) continue;
      if (SameText(Trim(lines.ValueFromIndex(i)), "outgroup")) {
        SetGroupOutgroupMember(t, true);
        result = true;
      }
      break;
    }
  return result;
}

}  // namespace kest
