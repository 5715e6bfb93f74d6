#pragma once
// Single-cell SNV calls for the imputation: a cell's observed and imputed state at one site with the
// posterior probabilities behind it, and a clone as a set of cells.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ml/tree/AncStateRec.h"

namespace kest {

enum TZeziSnvState : int32_t { zsWild = 0, zsMutant = 1, zsMissing = 2 };
enum TZeziCallType : int32_t { zcFalsePositive = 0, zcFalseNegative = 1, zcMissingBase = 2, zcNoChange = 3 };

// "T" (any case) mutant, "A" (any case) wild, "?" missing; anything else raises "invalid ZEZI snv info: got
// %s but expected one of "T", "A", or "?"".
int32_t SnvStateFromText(const std::string& text);
std::string SnvStateName(int32_t state);
std::string CallTypeName(int32_t callType);

class TZeziSnvInfo : public TAncStatesReceiver {
 public:
  explicit TZeziSnvInfo(int32_t state = zsMissing);
  static TZeziSnvInfo CreateFromChar(char letter);

  // Takes the four probabilities; the most probable state becomes current unless useThreshold is set and
  // it falls short of Threshold.
  void Update(const TAncStateRecArray& ancStates, bool useThreshold);
  void SetStates(const TAncStateRecArray& states, bool /*replace*/) override { Update(states, true); }
  // The highest probability; on ties the later entry.
  TAncStateRec MostProbableState() const;
  char StateChar() const;
  std::string CurrentStateName() const { return SnvStateName(CurrentState); }
  std::string ObservedStateName() const { return SnvStateName(ObservedState); }
  // "-" while the current state is the observed one.
  std::string CallTypeText() const;

  double Threshold = 0.7;
  int32_t ObservedState;
  int32_t CurrentState;
  int32_t CallType = zcNoChange;
  TAncStateRecArray AncStates;
};

using TZeziSnvInfoArray = std::vector<TZeziSnvInfo>;
using TZeziSnvInfoArrayArray = std::vector<TZeziSnvInfoArray>;

class TZeziCLone {
 public:
  int32_t GetCell(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(Cells.size()); }
  bool Contains(int32_t cell) const;
  void Add(int32_t cell) { Cells.push_back(cell); }
  // The other clone's cells not yet here, in its order.
  void AddAll(const TZeziCLone& other);
  void Remove(int32_t cell);
  void RemoveAll(const TZeziCLone& other);

  int32_t Id = -1;
  std::vector<int32_t> Cells;
};

using TAncestralSeqArray = std::vector<std::unique_ptr<TAncestralSeq>>;

}  // namespace kest
