#pragma once
// The options of a tree analysis: method, how the tree is obtained, search, test of phylogeny and what is
// estimated on a given tree, as a list of option codes with a few numbers.
#include <array>
#include <istream>
#include <ostream>
#include <string>

#include "analysis/TreeType.h"
#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"

namespace kest {

class TTreePack {
 public:
  static constexpr int MaxCodes = 21;
  static constexpr int RecordVersion = 3;

  TTreePack() = default;

  // The values of a new pack, except TreeFile, GlobalClock, GlobalClockLevel and MLInitialTreesMethod.
  void Clear();
  // Stores the code (duplicates allowed); false while locked; a full pack raises an internal error.
  bool AddType(TTreeType code);
  bool DoesContain(TTreeType code) const;
  void ReplaceType(TTreeType oldCode, TTreeType newCode);
  void Assign(const TTreePack& source);
  // Rebuilds the pack from name=value settings for the operation.
  void LoadFromSettings(TDistTreeDlgOption operation, const TStringList& settings);

  // The session record. ReadFromFile gives false for a damaged or unknown record and leaves the pack as it
  // was; WriteToFile raises when the stream fails.
  void WriteToFile(std::ostream& out) const;
  bool ReadFromFile(std::istream& in);

  int MLInitialTreesMethod() const { return FMLInitialTreesMethod; }
  // Accepts 0, 1, 3, 4, 5 and 6.
  void SetMLInitialTreesMethod(int value);
  bool GlobalClock() const { return FGlobalClock; }
  int GlobalClockLevel() const { return FGlobalClockLevel; }

  // Published texts and flags (caption vocabulary).
  bool IsValid() const { return Codes[0] != ttNone; }
  bool IsInfered() const { return DoesContain(ttInferTree); }
  bool IsAncesteral() const { return DoesContain(ttAncState); }
  bool IsDoubleOptimized() const { return DoesContain(ttOptimizePreBLens); }
  bool KeepUserTreeBLens() const { return DoesContain(ttKeepUserTreeBLens); }
  std::string NameAcronym() const;
  std::string TreeMethodName() const;
  std::string TreeMethodCitation() const;
  std::string VorelTreeMethodCitation() const { return "Fujita_et_al_2011"; }
  std::string SearchName() const;
  std::string HeuristicMethod() const;
  std::string FullName() const;
  std::string TestAttributes() const;
  TTreeType TestType() const;
  std::string MPInitialTreesMethod() const;
  std::string MPSearchName() const;
  std::string MLInitialTreeMethodStr() const;

  std::array<TTreeType, MaxCodes> Codes{};
  int BootReps = -1;
  int RandSeed = -1;
  int RandomAddReps = -1;
  bool Locked = false;
  int MaxTrees = 1;
  double SearchFactor = -1.0;
  int SearchLevel = -1;
  int TvWeight = -1;
  std::string TreeFile;
  int Count = 0;

 private:
  bool FGlobalClock = false;
  int FGlobalClockLevel = 0;
  int FMLInitialTreesMethod = 0;
};

}  // namespace kest
