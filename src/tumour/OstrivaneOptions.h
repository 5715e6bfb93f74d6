#pragma once
// The parameters of a tumour-clone (Ostrivane) run besides its parsimony search settings, and the options
// file they are written to in the prototyper.
#include <cstdint>
#include <memory>
#include <string>

#include "core/StringList.h"

namespace kest {

class TOstrivaneOptions {
 public:
  TOstrivaneOptions() = default;
  virtual ~TOstrivaneOptions() = default;

  void Assign(const TOstrivaneOptions& source) { *this = source; }

  double BinomialCutoff() const { return FBinomialCutoff; }
  // Raises "Binomial cutoff must be a value between 0.0 and 1.0" outside [0, 1].
  void SetBinomialCutoff(double value);
  double ErrorRate() const { return FErrorRate; }
  // Raises "Invalid error rate. Must be a value between 0.0 and 1.0" outside [0, 1].
  void SetErrorRate(double value);
  const std::string& Command() const { return FCommand; }
  // "snv", "cnv" or "ccf" in any case, stored as given; raises "Invalid command. Must be one of (snv, cnv,
  // ccf)" for anything else.
  void SetCommand(const std::string& value);

  double ReadCoverage = 100.0;
  double FrequencyCutoff = 0.02;
  double TotalReadCountCutoff = 50.0;
  double MutantReadCountCutoff = 2.0;
  int32_t NumBinomialReps = 50;
  // Switches are "On" or "Off"; B is "clusters,SNVs,switch", C and D "switch,SNVs".
  std::string OptionA = "On";
  std::string OptionB = "5,3,On";
  std::string OptionC = "On,5";
  std::string OptionD = "On,3";
  std::string OptionE = "On";
  std::string OptionF = "On";
  std::string OptionG = "On";
  std::string OptionH = "On";

  // The options file: a [parameters] and an [options] section (the input format is not part of it).
  std::unique_ptr<TStringList> ToStringList() const;
  // Writes ToStringList; whether the file exists afterwards. A write error raises.
  bool SaveToFile(const std::string& fileName) const;

 private:
  double FBinomialCutoff = 0.95;
  std::string FCommand;
  double FErrorRate = 0.01;
};

}  // namespace kest
