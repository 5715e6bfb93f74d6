/*
 * Turns an operation and the options dialog's settings into an ordered list of tree codes with
 * search and test numbers, saves and restores that pack, and words it for display.
 * LoadFromSettings clears the pack, puts the method code first, then the codes of the operation,
 * and appends more as it meets settings. Position carries meaning: the naming methods take the
 * method from the first slot and some take the search from the second and third, while others scan
 * all slots. WriteToFile and ReadFromFile share one field order, with a version number for older
 * records.
 */
#include "analysis/TreePack.h"

#include "analysis/OptionCaptions.h"
#include "analysis/PackSettings.h"
#include "core/BinaryStream.h"
#include "core/DistTreeDlgOption.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// 0, 1 and 3 to 6 pass; for 2, a negative number or 7 the setter raises and keeps the old value.
bool ValidInitialTreesMethod(int v) {
  return v == 0 || v == 1 || (v >= 3 && v <= 6);
}

// Operations that carry no tree method: their tree pack stays empty.
bool HasNoTreeMethod(TDistTreeDlgOption op) {
  // LoadFromSettings stops on true, so an operation in these runs or in the switch gets no codes,
  // whatever its settings say.
  if (InRun(op, kDistanceEstimationOps) || InRun(op, kDiversityOps) || InRun(op, kSequenceTestOps) ||
      InRun(op, kCompositionOps))
    return true;
  switch (op) {
    case dtdoMetagenomicDist:
    case dtdoMPPredictLivingSeq:
    case dtdoRizIvozBLens:
    case dtdoOLSComputeUserTreeBLensMetagenomics:
    case dtdoAlign:
    case dtdoUnknown:
    case dtdoGeneDupInference:
    case dtdoCalTest:
    case dtdoFindClones:
    case dtdoBuildTumorTree:
    case dtdoDeduRodaBlens:
    case dtdoRidtBlens:
    case dtdoLbsGamma:
    case dtdoLbsTsTvBias:
    case dtdoRizIvozCalibrations:
      return true;
    default:
      return false;
  }
}

// Falls back to ttML, so a new operation listed neither here nor in HasNoTreeMethod is treated as
// maximum likelihood.
TTreeType MethodOf(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias:
      return ttMCL;
    case dtdoNJTree:
      return ttNJ;
    case dtdoMETree:
      return ttME;
    case dtdoMPTree:
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqVorel:
      return ttMP;
    case dtdoUPGMATree:
      return ttUPGMA;
    case dtdoOLSInteriorBranchTest:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoRizIvozLS:
    case dtdoPhyloQ:
    case dtdoRidtLS:
      return ttUseOLS;
    case dtdoSiteCoverage:
      return ttUserTree;
    default:
      return ttML;
  }
}

// The lists are static because an initializer_list does not own its elements: one built in the
// return statement would leave the caller iterating over a dead array. An operation without a case
// gets an empty list, and its pack starts with the method alone.
std::initializer_list<TTreeType> CodesOf(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoRizIvozML:
    case dtdoDeduRodaML:
    case dtdoRidtML: {
      static const auto c = {ttClockTest};
      return c;
    }
    case dtdoMLModelTest:
    case dtdoMLModelTestIQTree: {
      static const auto c = {ttModelTest};
      return c;
    }
    case dtdoMCLComputePattern:
    case dtdoMLComputePattern: {
      static const auto c = {ttPattern};
      return c;
    }
    case dtdoMCLTsTvBias:
    case dtdoMLTsTvBias: {
      static const auto c = {ttTsTvBias};
      return c;
    }
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoMPTree:
    case dtdoUPGMATree:
    case dtdoMLTree:
    case dtdoMLIQTree:
    case dtdoLbsInference: {
      static const auto c = {ttInferTree};
      return c;
    }
    case dtdoOLSInteriorBranchTest: {
      static const auto c = {ttCPTest};
      return c;
    }
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq: {
      static const auto c = {ttAncState};
      return c;
    }
    case dtdoMPInferAncSeqVorel:
    case dtdoMLInferAncSeqVorel: {
      static const auto c = {ttAncState, ttUserTree};
      return c;
    }
    case dtdoMLPredictLivingSeq: {
      static const auto c = {ttAncState, ttPredictLivingSeq};
      return c;
    }
    case dtdoMLGammRates: {
      static const auto c = {ttGamma};
      return c;
    }
    case dtdoMLInferSiteBySiteRates: {
      static const auto c = {ttSiteRates};
      return c;
    }
    case dtdoMLCodonOmega: {
      static const auto c = {ttCodonOmega};
      return c;
    }
    case dtdoMPComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoPhyloQ: {
      static const auto c = {ttBLens};
      return c;
    }
    case dtdoEpML: {
      static const auto c = {ttAncState, ttPredictLivingSeq, ttUserTree};
      return c;
    }
    case dtdoZEZI: {
      static const auto c = {ttInferTree, ttML, ttGamma, ttAncState, ttPredictLivingSeq};
      return c;
    }
    case dtdoMLDorirOzodu: {
      static const auto c = {ttDorirOzodu};
      return c;
    }
    case dtdoLbsAnalyzeTree:
    case dtdoLbsTiming: {
      static const auto c = {ttUserTree};
      return c;
    }
    default:
      return {};
  }
}

}  // namespace

// Also lifts the lock, without which the AddType calls of LoadFromSettings would be refused. Count
// must return to 0 along with the codes, because AddType writes at that index. -1 marks a number
// that no setting has supplied.
void TTreePack::Clear() {
  Codes.fill(ttNone);
  BootReps = -1;
  RandSeed = -1;
  RandomAddReps = -1;
  Locked = false;
  MaxTrees = 1;
  SearchFactor = -1.0;
  SearchLevel = -1;
  TvWeight = -1;
  Count = 0;
}

// A locked pack answers false before the capacity test, so it does not raise even when full.
// Duplicates are kept.
bool TTreePack::AddType(TTreeType code) {
  if (Locked) return false;
  if (Count >= MaxCodes)
    throw EKestError("Application Error: a tree option pack holds at most " + std::to_string(MaxCodes) +
                     " codes");
  Codes[Count++] = code;
  return true;
}

// Scans every slot, not just the first Count, so ttNone is found while a slot is still free.
bool TTreePack::DoesContain(TTreeType code) const {
  for (TTreeType c : Codes)
    if (c == code) return true;
  return false;
}

void TTreePack::ReplaceType(TTreeType oldCode, TTreeType newCode) {
  for (TTreeType& c : Codes)
    if (c == oldCode) c = newCode;
}

void TTreePack::Assign(const TTreePack& source) {
  Codes = source.Codes;
  BootReps = source.BootReps;
  RandSeed = source.RandSeed;
  RandomAddReps = source.RandomAddReps;
  Locked = source.Locked;
  MaxTrees = source.MaxTrees;
  SearchFactor = source.SearchFactor;
  SearchLevel = source.SearchLevel;
  TvWeight = source.TvWeight;
  TreeFile = source.TreeFile;
  Count = source.Count;
  FGlobalClock = source.FGlobalClock;
  FGlobalClockLevel = source.FGlobalClockLevel;
}

void TTreePack::SetMLInitialTreesMethod(int value) {
  if (!ValidInitialTreesMethod(value))
    throw EKestError("Invalid value given for TTreePack.FMLInitialTreesMethod.");
  FMLInitialTreesMethod = value;
}

// Slots fill in the order of the statements, so moving a block can change what the position-based
// names read. A neighbor-joining tree with the bootstrap method and 500 replicates, and no other
// settings, gives ttNJ, ttInferTree, ttBootstrap and BootReps 500.
void TTreePack::LoadFromSettings(TDistTreeDlgOption operation, const TStringList& settings) {
  Clear();
  if (HasNoTreeMethod(operation)) return;
  AddType(MethodOf(operation));
  for (TTreeType c : CodesOf(operation)) AddType(c);

  std::string v, choice;
  // Each of these settings that is present adds ttUseInitialTree, and the last one found supplies
  // the choice, so the order of the names is a priority.
  for (const char* name : {TreeToUseCaption, "Initial Tree for ME", InitialTreeForMLCaption})
    if (SettingValue(settings, name, v)) {
      AddType(ttUseInitialTree);
      choice = v;
    }
  if (SettingValue(settings, KeepUserTreeBranchLengthsCaption, v) && v == "Yes") AddType(ttKeepUserTreeBLens);
  if (choice == "Obtain initial tree by ME")
    AddType(ttME);
  else if (choice == "Obtain initial tree by Neighbor-Joining" ||
           choice == "Obtain by Neighbor-Joining Method" || choice == "Automatic (Neighbor-joining tree)" ||
           choice == "Make initial tree automatically (Neighbor Joining)")
    AddType(ttNJ);
  else if (choice == "Use tree from file" || choice == "Use Topology Editor")
    AddType(ttUserTree);
  else if (choice == "Make initial tree automatically (BioNJ)")
    AddType(ttBioNJ);
  // With both settings present the initial tree file wins, being read last.
  for (const char* name : {UserTreeFileCaption, InitialTreeFileCaption})
    if (SettingValue(settings, name, v)) TreeFile = v;

  std::string search;
  for (const char* name : {MEHeuristicMethodCaption, MPSearchMethodCaption, MLHeuristicMethodCaption})
    if (SettingValue(settings, name, v)) search = v;
  struct TSearch {
    const char* Label;
    TTreeType First, Second;
  };
  // First goes in ahead of Second, which matters to MPSearchName: it stops at the first code it
  // knows, so ttSPR followed by ttDtSearch reads as SPR, not CNI. ttNone as Second means the
  // search adds one code only.
  static const TSearch searches[] = {
      {"Nearest-Neighbor-Interchange (NNI)", ttNNI, ttDtSearch},
      {"Subtree-Pruning-Regrafting - Fast (SPR level 3)", ttSPRFast, ttDtSearch},
      {"Subtree-Pruning-Regrafting - Extensive (SPR level 5)", ttSPRExtensive, ttDtSearch},
      {"Subtree-Pruning-Regrafting (SPR)", ttSPR, ttDtSearch},
      {"Tree-Bisection-Reconnection (TBR)", ttTBR, ttDtSearch},
      {"Min-Mini Heuristic", ttMPMinMini, ttNone},
      {"Max-mini Branch-&-bound", ttBranchBound, ttNone},
      {"Close-Neighbor-Interchange (CNI)", ttCNI, ttDtSearch},
      {"Close-Neighbor-Interchange (CNI) on Random Trees", ttDtSearch, ttRandomAddition},
  };
  for (const TSearch& s : searches)
    if (search == s.Label) {
      AddType(s.First);
      if (s.Second != ttNone) AddType(s.Second);
    }

  if (SettingValue(settings, MESearchLevelCaption, v)) {
    SearchFactor = SettingFloat(v);
    MaxTrees = 1;
  }
  // What the level means depends on the search: Min-Mini stores it as SearchFactor, while SPR, TBR
  // and CNI on random trees store it as SearchLevel along with the number of random additions.
  // Other searches, such as branch-and-bound, pass over both the level and the limit on retained
  // trees.
  if (SettingValue(settings, MPSearchLevelCaption, v)) {
    bool levelled = false;
    if (search == "Min-Mini Heuristic") {
      SearchFactor = SettingFloat(v);
      levelled = true;
    } else if (search == "Subtree-Pruning-Regrafting (SPR)" ||
               search == "Tree-Bisection-Reconnection (TBR)" ||
               search == "Close-Neighbor-Interchange (CNI) on Random Trees") {
      std::string reps;
      SettingValue(settings, NoOfInitialTreesRandomAdditionCaption, reps);
      RandomAddReps = SettingInt(reps);
      SearchLevel = SettingInt(v);
      levelled = true;
    }
    if (levelled) {
      std::string maxTrees;
      SettingValue(settings, MaxNoOfTreesToRetainCaption, maxTrees);
      MaxTrees = SettingInt(maxTrees);
    }
  }

  if (SettingValue(settings, TestOfPhylogenyCaption, v)) {
    if (v == "Interior-branch test")
      AddType(ttCPTest);
    else if (v == "Bootstrap method" || v == "Little Bootstraps (fast)" || v == "Standard Bootstrap (slow)" ||
             v == "Adaptive Bootstrap (medium)" || v == "Adaptive Bootstrap (fast)")
      AddType(ttBootstrap);
  }
  // The seed is set only along with a replicate count; otherwise both keep the -1 from Clear.
  if (SettingValue(settings, BootstrapReplicatesCaption, v)) {
    BootReps = SettingInt(v);
    RandSeed = RandomSeedBelow(1000);
  }

  if (SettingValue(settings, AssumeMolecularClockCaption, v) && v == "Yes") AddType(ttClock);
  if (SettingValue(settings, "Double Optimize Branch Lengths", v) && v == "Yes (more accurate)")
    AddType(ttOptimizePreBLens);

  // Only parsimony and MCL packs carry the sequence kind as a code; for a likelihood or distance
  // tree the setting is passed over. The test relies on the method code having been added above.
  if ((DoesContain(ttMP) || DoesContain(ttMCL)) && SettingValue(settings, SubstitutionsTypeCaption, v)) {
    if (v == "Nucleotide")
      AddType(ttNucParsim);
    else if (v == "Amino acid")
      AddType(ttAminoParsim);
  }
}

// The field order is the file format: ReadFromFile takes the same fields in the same order, so a
// field added, moved or resized needs a higher RecordVersion and a matching branch there. Every
// slot is written, used or not, as one byte.
void TTreePack::WriteToFile(std::ostream& out) const {
  TBinaryWriter w(out);
  w.WriteInt32(RecordVersion);
  for (TTreeType c : Codes) w.WriteByte(static_cast<uint8_t>(c));
  w.WriteInt32(BootReps);
  w.WriteInt32(RandSeed);
  w.WriteInt32(RandomAddReps);
  w.WriteBool(Locked);
  w.WriteInt32(MaxTrees);
  w.WriteDouble(SearchFactor);
  w.WriteInt32(SearchLevel);
  w.WriteInt32(TvWeight);
  w.WriteInt32(Count);
  w.WriteInt32(FMLInitialTreesMethod);
}

// Reads into locals and assigns them only after the last check, so a short record, a bad code or a
// newer version returns false and leaves the pack as it was.
bool TTreePack::ReadFromFile(std::istream& in) {
  try {
    TBinaryReader r(in);
    const int32_t version = r.ReadInt32();
    if (version < 1 || version > RecordVersion) return false;
    // Records before version 3 hold 11 code slots; reading more would eat into the replicate count
    // that follows. The remaining slots keep their zero initialization.
    const int slots = version >= 3 ? MaxCodes : 11;
    std::array<TTreeType, MaxCodes> codes{};
    for (int i = 0; i < slots; ++i) {
      const uint8_t b = r.ReadByte();
      if (b >= TreeTypeCount) return false;
      codes[i] = static_cast<TTreeType>(b);
    }
    const int32_t reps = r.ReadInt32();
    const int32_t seed = r.ReadInt32();
    const int32_t randomAdd = r.ReadInt32();
    const bool locked = r.ReadBool();
    const int32_t maxTrees = r.ReadInt32();
    const double factor = r.ReadDouble();
    const int32_t level = r.ReadInt32();
    const int32_t tvWeight = r.ReadInt32();
    const int32_t count = r.ReadInt32();
    // Compared with the slots of this record, not with MaxCodes, so a version 2 record with a
    // count of 12 is refused.
    if (count < 0 || count > slots) return false;
    // A version 1 record has no such field, so the pack's current value survives the load.
    int32_t initialTrees = FMLInitialTreesMethod;
    if (version >= 2) {
      initialTrees = r.ReadInt32();
      // 2 (ME) is refused by the setter but still has a name, so a stored 2 reads back.
      if (initialTrees < 0 || initialTrees > 6) return false;
    }
    Codes = codes;
    BootReps = reps;
    RandSeed = seed;
    RandomAddReps = randomAdd;
    Locked = locked;
    MaxTrees = maxTrees;
    SearchFactor = factor;
    SearchLevel = level;
    TvWeight = tvWeight;
    Count = count;
    FMLInitialTreesMethod = initialTrees;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string TTreePack::NameAcronym() const {
  switch (Codes[0]) {
    case ttNJ:
      return "NJ";
    case ttUPGMA:
      return "UPGMA";
    case ttME:
      return "ME";
    case ttMP:
      return "MP";
    case ttML:
      return "ML";
    case ttFourCluster:
      return "4-C";
    default:
      return "None";
  }
}

std::string TTreePack::TreeMethodName() const {
  switch (Codes[0]) {
    case ttNJ:
      return "Neighbor-Joining";
    case ttUPGMA:
      return "UPGMA";
    case ttME:
      return "Minimum Evolution";
    case ttMP:
      return "Maximum Parsimony";
    case ttML:
      return "Maximum Likelihood";
    case ttUseOLS:
      return "Least Squares";
    case ttFourCluster:
      return "Four-cluster analysis";
    default:
      return "None";
  }
}

std::string TTreePack::TreeMethodCitation() const {
  switch (Codes[0]) {
    case ttNJ:
      return "Saitou_and_Nei_1987";
    case ttUPGMA:
      return "Sneath_and_Sokal_1973";
    case ttME:
      return "Rzhetsky_and_Nei_1992";
    case ttMP:
      return "Eck_and_Dayhoff_1966";
    case ttML:
      return "Nei_Textbook_2000";
    case ttUseOLS:
      return "Rzhetsky_and_Nei_1993";
    default:
      return "None";
  }
}

// Only ME and MP packs have a search name. The third slot is read after the second and overrides
// it: ttMP, ttInferTree, ttMPMinMini gives Min-Mini, from which FullName makes "Maximum Parsimony
// (Min-Mini)".
std::string TTreePack::SearchName() const {
  if (Codes[0] != ttME && Codes[0] != ttMP) return std::string();
  std::string name;
  switch (Codes[1]) {
    case ttBranchBound:
      name = "Branch-&-Bound";
      break;
    case ttMPMinMini:
      name = "Min-Mini";
      break;
    case ttDtSearch:
      name = "CNI";
      break;
    default:
      break;
  }
  switch (Codes[2]) {
    case ttMPMinMini:
      name = "Min-Mini";
      break;
    case ttRzhetskyNei:
      name = "CNI";
      break;
    case ttLeadingTaxon:
      name = "Leading Taxon algorithm";
      break;
    default:
      break;
  }
  return name;
}

// The order of the tests decides when a pack holds several of these codes: NNI, then CNI, TBR and
// SPR.
std::string TTreePack::HeuristicMethod() const {
  if (DoesContain(ttNNI)) return "Nearest-Neighbor-Interchange (NNI)";
  if (DoesContain(ttCNI)) return "Close-Neighbor-Interchange (CNI)";
  if (DoesContain(ttTBR)) return "Tree-Bisection-Reconnection (TBR)";
  if (DoesContain(ttSPR)) return "Subtree-Pruning-Regrafting (SPR)";
  return std::string();
}

std::string TTreePack::FullName() const {
  const std::string search = SearchName();
  return search.empty() ? TreeMethodName() : TreeMethodName() + " (" + search + ")";
}

std::string TTreePack::TestAttributes() const {
  std::string s;
  if (DoesContain(ttBootstrap))
    s = "Felsenstein's Bootstrap";
  else if (DoesContain(ttCPTest))
    s = "CP Test";
  else if (DoesContain(ttFourCluster))
    s = "4-cluster analysis";
  return s + " (" + IntToStr(BootReps) + " replications)";
}

// A pack can hold two test codes, since the interior-branch operation brings ttCPTest and a
// setting may add ttBootstrap; the bootstrap then wins, as in TestAttributes.
TTreeType TTreePack::TestType() const {
  for (TTreeType t : {ttBootstrap, ttCPTest, ttFourCluster})
    if (DoesContain(t)) return t;
  return ttNone;
}

std::string TTreePack::MPInitialTreesMethod() const {
  if (Codes[2] == ttMPMinMini) return "Min-Mini";
  if (Codes[2] == ttRandomAddition) return "Random Addition";
  return "???";
}

// The order of the slots decides, not the order of the cases. ttCNI is not among the cases; that
// search is recognized by the ttDtSearch added after it.
std::string TTreePack::MPSearchName() const {
  for (TTreeType c : Codes) switch (c) {
      case ttBranchBound:
        return "Branch-&-Bound";
      case ttMPMinMini:
        return "Min-Mini";
      case ttDtSearch:
        return "CNI";
      case ttSPR:
        return "SPR";
      case ttTBR:
        return "TBR";
      default:
        break;
    }
  return std::string();
}

// 3 and 6 share the text "mp", so the number cannot be recovered from the name.
std::string TTreePack::MLInitialTreeMethodStr() const {
  switch (FMLInitialTreesMethod) {
    case 0:
      return "nj";
    case 1:
      return "bionj";
    case 2:
      return "me";
    case 3:
      return "mp";
    case 4:
      return "default";
    case 5:
      return "userTree";
    case 6:
      return "mp";
    default:
      throw EKestError(Format("invalid initial trees method = %d", FMLInitialTreesMethod));
  }
}

}  // namespace kest
