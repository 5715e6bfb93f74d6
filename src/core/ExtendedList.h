#pragma once
// A list of extended values with the summary statistics that analyses report.
#include <cstdint>
#include <string>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TExtendedList {
 public:
  TExtendedList() = default;

  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }
  void Clear() { FValues.clear(); }
  int32_t Add(Extended value);
  Extended GetValue(int32_t index) const;
  Extended operator[](int32_t index) const { return GetValue(index); }
  void AddList(const TExtendedList& other);
  void CopyTo(TExtendedList& other) const;
  // Some two neighbouring entries differ by more than 1e-12.
  bool HasVariation() const;
  Extended Mean() const;
  // Sample mean and variance (divisor n - 1); false when the result is not finite, leaving both unchanged.
  bool MeanAndVariance(Extended& mean, Extended& variance) const;
  // The variance of MeanAndVariance, or -1 when it fails.
  Extended Variance() const;
  bool MeanAndPopulationVariance(Extended& mean, Extended& variance) const;
  bool PopulationVariance(Extended& variance) const;
  // Sorts the list in place when it has three or more entries.
  Extended Median();
  // Refills the list with the values not below the threshold (by more than 1e-12) and gives their median.
  Extended MedianOfValuesAtLeast(const TArrayOfExt& values, Extended threshold);
  // Removes the entries below the threshold (by more than 1e-12) and gives the median of the rest.
  Extended MedianAbove(Extended threshold);
  Extended MedianAtLeast(Extended threshold) { return MedianAbove(threshold); }
  // Hyndman-Fan type 6 sample quantile for 0 < q < 1, the position clamped into the data; sorts in place.
  Extended Quantile(double q);
  // Each value formatted with fmt and followed by ",".
  std::string FormatValues(const std::string& fmt) const;

 private:
  // The divisor is n - 1 for a sample, else n.
  bool MeanAndVarianceOver(Extended& mean, Extended& variance, bool sample) const;
  void SortValues();
  Extended MedianOfSorted() const;
  std::vector<Extended> FValues;
};

}  // namespace kest
