/*
 * Answers questions about the loaded data through an installed object, or through a fixed one that
 * reports no data while none is installed.
 */
#include "shell/MainFormFacts.h"

#include <atomic>

namespace kest {

namespace {

class TNoDataFacts : public IMainFormFacts {
 public:
  bool HasSequenceDataSet() const override { return false; }
  bool IsNucleotideData() const override { return false; }
  bool IsAminoAcidData() const override { return false; }
  bool IsCodingData() const override { return false; }
  bool HasDistanceDataSet() const override { return false; }
  bool HasActiveData() const override { return false; }
  // A word is given even though IsAminoAcidData is false, so it does not show that protein data is
  // loaded.
  std::string DataKindWord() const override { return "protein"; }
  std::string GeneticCodeTableName() override { return "Standard"; }
  double DistanceDataOverallMean() const override { return 0.0; }
  bool IsSessionTestMode() const override { return false; }
};

TNoDataFacts FDefaultFacts;
std::atomic<IMainFormFacts*> FFacts{nullptr};

}  // namespace

IMainFormFacts& MainFormFacts() {
  IMainFormFacts* f = FFacts.load();
  return f ? *f : FDefaultFacts;
}

IMainFormFacts* SetMainFormFacts(IMainFormFacts* facts) {
  // Swaps and reads in one step, so two threads installing at once cannot both receive the same
  // predecessor. Null means the defaults were in force.
  return FFacts.exchange(facts);
}

}  // namespace kest
