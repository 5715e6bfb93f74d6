#pragma once
// What the analysis machinery reads of the main window and its active data sets. The program installs an
// implementation over its main window; tests install a double; without either nothing is open.
#include <string>

namespace kest {

class IMainFormFacts {
 public:
  virtual ~IMainFormFacts() = default;

  // A sequence data set is active, and what kind it is.
  virtual bool HasSequenceDataSet() const = 0;
  virtual bool IsNucleotideData() const = 0;
  virtual bool IsAminoAcidData() const = 0;
  virtual bool IsCodingData() const = 0;
  // A distance data set is active.
  virtual bool HasDistanceDataSet() const = 0;
  // Any data are active in the main window.
  virtual bool HasActiveData() const = 0;
  // "distances", "coding", "nucleotide" or "protein".
  virtual std::string DataKindWord() const = 0;
  // The selected genetic code; "Standard" is selected first when none is.
  virtual std::string GeneticCodeTableName() = 0;
  // The mean of the active distance matrix.
  virtual double DistanceDataOverallMean() const = 0;
  // The program was started for the session self-test: dispatch failures end it.
  virtual bool IsSessionTestMode() const = 0;
};

// The installed facts; never null.
IMainFormFacts& MainFormFacts();
// Installs facts (not owned; nullptr restores the default with nothing open). Returns the previous ones.
IMainFormFacts* SetMainFormFacts(IMainFormFacts* facts);

}  // namespace kest
