/*
 * Answers the program's questions about its active data from plain public fields that a test may
 * change at any time. The constructor registers the object through SetMainFormFacts and keeps the
 * pointer returned, which the destructor hands back, so nested fakes must end in reverse order of
 * their making.
 */
#pragma once
// A main window whose active data a test sets; installed for the life of the object.
#include <string>

#include "shell/MainFormFacts.h"

namespace kest::test {

enum TFakeDataState { fdNone, fdNucleotide, fdCodingNucleotide, fdProtein, fdDistance };

class TFakeMainFormFacts : public IMainFormFacts {
 public:
  // FPrevious is declared last, so the fields already hold their defaults when the object is
  // registered.
  explicit TFakeMainFormFacts(TFakeDataState state = fdNone) : FPrevious(SetMainFormFacts(this)) {
    SetState(state);
  }
  ~TFakeMainFormFacts() override { SetMainFormFacts(FPrevious); }
  TFakeMainFormFacts(const TFakeMainFormFacts&) = delete;
  TFakeMainFormFacts& operator=(const TFakeMainFormFacts&) = delete;

  // Writes all five data flags, so nothing of the earlier state remains; GeneticCode, OverallMean
  // and SessionTest keep their values.
  void SetState(TFakeDataState state) {
    SeqData = state == fdNucleotide || state == fdCodingNucleotide || state == fdProtein;
    Nucleotide = state == fdNucleotide || state == fdCodingNucleotide;
    Amino = state == fdProtein;
    Coding = state == fdCodingNucleotide;
    DistData = state == fdDistance;
  }

  bool HasSequenceDataSet() const override { return SeqData; }
  bool IsNucleotideData() const override { return Nucleotide; }
  bool IsAminoAcidData() const override { return Amino; }
  bool IsCodingData() const override { return Coding; }
  bool HasDistanceDataSet() const override { return DistData; }
  bool HasActiveData() const override { return SeqData || DistData; }
  std::string DataKindWord() const override {
    // Coding must come before Nucleotide, since fdCodingNucleotide sets both. With fdNone the
    // answer falls through to "protein".
    if (DistData) return "distances";
    if (Coding) return "coding";
    if (Nucleotide) return "nucleotide";
    return "protein";
  }
  std::string GeneticCodeTableName() override { return GeneticCode; }
  double DistanceDataOverallMean() const override { return OverallMean; }
  bool IsSessionTestMode() const override { return SessionTest; }

  bool SeqData = false, Nucleotide = false, Amino = false, Coding = false, DistData = false;
  std::string GeneticCode = "Standard";
  double OverallMean = 0.0;
  bool SessionTest = false;

 private:
  IMainFormFacts* FPrevious;
};

}  // namespace kest::test
