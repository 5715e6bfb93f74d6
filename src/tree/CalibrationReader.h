#pragma once
// Reads calibration command lines ("!MRCA=... TaxonA=... minTime=...;", "!Taxon=... sampleTime=...") into
// records.
#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "tree/Calibrations.h"

namespace kest {

class TCalibrationReader {
 public:
  explicit TCalibrationReader(int32_t numTaxa) : NumTaxa(numTaxa) {}
  int32_t NumTaxa = 0;
  std::string FileName;

  // Raises on the first faulty line with its message, after the file and the line when FileName is set;
  // then nothing is returned.
  TCalibrationArray ParseLines(const TStringList& lines) const;
  TCalibrationArray ReadFile() const;
  bool ReadCalibrationsFromFile(const std::string& fileName, TCalibrationArray& list);
  bool ReadCalibrationsFromStrings(const TStringList& lines, TCalibrationArray& list) const;

 private:
  std::unique_ptr<TCalibrationTime> ParseLine(const std::string& text, int lineIndex, int id) const;
};

// The lines of a calibration file; a last command cut short (no ";" and no line end) raises EKestError
// with the file and the line.
TStringList LoadCalibrationFileLines(const std::string& fileName);

// Splits a command into parameters at white space outside quotes; inside one kind of quote the other is
// an ordinary character.
TStringList SplitCalibrationParameters(const std::string& text);

}  // namespace kest
