#pragma once
// TModelInfo: the summary of one fitted substitution model (names, parameter count, likelihood and criteria,
// rate variation, site counts, category rates, frequencies, rate matrix), with its report lines, captions and
// the packed form in which tree sessions store it.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/KestConsts.h"
#include "core/StringList.h"

namespace kest {

class TModelInfo {
 public:
  static constexpr int kMaxRates = 20;
  static constexpr int kMaxStates = 20;
  // Size of the stream form without the three strings' texts.
  static constexpr int64_t kFixedStreamBytes = 3617;

  std::string ModelName;
  std::string FullName;
  std::string DataType;
  int32_t NoOfParams = 0;
  int64_t NoOfCountedStates = 0;
  double LnL = 0;
  double AICc = 0;
  double BIC = 0;
  double Gamma = 0;
  double PropOfInvar = 0;
  int32_t NoOfSites = 0;
  int32_t NoOfCommonSites = 0;
  int32_t NoOfInvarSites = 0;
  int32_t NoOfGapSites = 0;
  int32_t SiteCoverage = 0;
  bool UseInvar = false;
  double SVR = 0;
  int32_t NoOfRates = 0;
  std::array<double, kMaxRates> Rate{};
  std::array<double, kMaxStates> Freq{};
  std::array<std::array<double, kMaxStates>, kMaxStates> Matrix{};

  // Copies everything but the five site counts and UseInvar.
  void Assign(const TModelInfo& Source);

  void WriteToFile(std::ostream& F) const;
  // Reads the stream form; raises EKestError on a short or damaged block (a category count outside 0..20,
  // a string longer than the data left). Returns true.
  bool ReadFromFile(std::istream& F);

  char StateLetter(int Index) const;
  // The report lines; ExcludeParams is subtracted from the parameter count.
  TStringList ToStringList(int ExcludeParams = 0) const;
  void GammaRatesCaption(std::string& Caption) const;
  void FrequenciesCaption(std::string& Caption) const;
  std::string BaseModelName() const;
  std::string BaseFullName() const;
  bool UsesEmpiricalFreqs() const;
  bool SameBaseModel(const TModelInfo& Other) const;
};

}  // namespace kest
