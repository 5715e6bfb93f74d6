#pragma once
// The options of a distance, diversity or test analysis as a set of option codes with a few numbers; its
// published texts name the method and its citations in result windows and captions.
#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "analysis/DistType.h"
#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"

namespace kest {

class TDistPack {
 public:
  static constexpr int MaxCodes = 201;
  static constexpr int RecordVersion = 2;
  // The longest code-table name a session record may carry.
  static constexpr int MaxGeneticCodeNameLength = 1023;

  TDistPack() = default;

  // Count 0, every slot gdNone, GammaParameter 0 and BootReps 1000; the other fields stay.
  void Clear();
  // Any slot holds the code (gdNone while a slot is free).
  bool DoesContain(TDistType code) const;
  // Stores the code unless it is held already; a full pack raises an internal error.
  bool AddType(TDistType code);
  // Adds the codes a pick-list label stands for; false when it names no model, method or component.
  bool AddTypeByName(const std::string& label, bool allowCodon);
  // Rebuilds the pack from name=value settings for the operation.
  void LoadFromSettings(TDistTreeDlgOption operation, const TStringList& settings, bool allowCodon);
  void Assign(const TDistPack& source);

  // The session record. ReadFromFile gives false for a damaged or unknown record and leaves the pack as it
  // was; WriteToFile raises when the stream fails.
  void WriteToFile(std::ostream& out) const;
  bool ReadFromFile(std::istream& in);

  // Published texts (caption vocabulary).
  bool IsValid() const { return Codes[0] != gdNone; }
  std::string Acronym() const;
  std::string Name() const;
  std::string NameWithoutDistComponent() const;
  std::string SimpleName() const;
  std::string FullDescription() const;
  std::string MethodCitation() const;
  std::string PatternAssumption() const;
  std::string GeneticCode() const { return GeneticCodeName.empty() ? "N/A" : GeneticCodeName; }
  bool ComputeGammaParameter() const { return DoesContain(gdGamma); }
  bool ComputeInvarParameter() const { return DoesContain(gdInvar); }
  bool ComputeGammaAndInvarParameters() const { return DoesContain(gdGamma) && DoesContain(gdInvar); }
  int NoOfGammaCategories() const { return NoOfGammaCats; }

  // Derived codes: the first of each group that the pack holds.
  TDistType BasicAnalysisType() const;
  TDistType ComputationType() const;
  TDistType DistModel() const;
  TDistType DistCorrection() const;
  TDistType DistComponent() const;
  TDistType VarType() const;
  TDistType SelectionTestType() const;

  // Which options apply (the options dialog and the result hand-over ask).
  bool GammaApplicable() const;
  bool NoInvariantSitesOption() const;
  bool HeterogeneityApplicable() const;
  bool IsModelOtherThanTajimaNeiJCLogDet() const;
  bool IsNotLWLPBLComeron() const;
  bool UsesFixedTsTvRatio() const { return DoesContain(gdIna); }
  bool IsDistanceValue() const;
  bool AnalyticalVarianceAvailable() const;
  bool MayBeNegative() const;

  std::array<TDistType, MaxCodes> Codes{};
  int NoOfGammaCats = 0;
  double GammaParameter = 0.0;
  double InaRValue = -1.0;
  std::string GeneticCodeName;
  int BootReps = 1000;
  int RandSeed = 1;
  int Count = 0;

 private:
  enum TKind { kNone, kNucleotide, kCodonAsNucleotide, kSynNonsyn, kAmino };
  TKind Kind() const;
  bool IsNucleotideKind() const;
  bool IsCompositionAnalysis() const;
  TDistType FirstHeld(std::initializer_list<TDistType> codes) const;
  bool HoldsAny(std::initializer_list<TDistType> codes) const;
};

// The title of an operation ("Distance Estimation" ...).
std::string OperationTypeString(TDistTreeDlgOption operation);
// The analysis info builds a group list for these operations.
bool IsGroupOperation(TDistTreeDlgOption operation);
int MinTaxaForOperation(TDistTreeDlgOption operation);

// Names and citation keys by code; unknown codes are reported as the published texts say.
std::string DistCorrectionName(TDistType code);
std::string DistModelShortName(TDistType code);
std::string ModelCitation(TDistType code);
std::string CorrectionCitation(TDistType code);
std::string ComponentText(TDistType code);

}  // namespace kest
