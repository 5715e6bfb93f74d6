#pragma once
// The time tree of a little-bootstraps time-tree analysis, as far as the tree display reads it: node times
// and their bounds (two value sets, chosen by UseAdjusted), the raw values of the error bars, its
// calibrations, its Newick text and its session record. The analysis that fills it lands with its own issue.
#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;
class TCalibrations;

class TLittleBootstrapsVaduzaze {
 public:
  struct TNodeValues {
    std::vector<double> Time, Lower, Upper;
  };

  TLittleBootstrapsVaduzaze() = default;
  // Reads the record WriteToFile writes; raises EKestError for a damaged one.
  TLittleBootstrapsVaduzaze(TBinaryReader& in, const TStringList& names, int32_t noOfOTUs, bool flag,
                            int32_t sessionVersion);

  TNodeValues Adjusted, Unadjusted;
  bool UseAdjusted = true;
  // Node i counted from 0; -1 outside the tree.
  double NodeTime(int i) const { return Value(Values().Time, i); }
  double LowerBound(int i) const { return Value(Values().Lower, i); }
  double UpperBound(int i) const { return Value(Values().Upper, i); }
  double RawTime(int i) const { return Value(Unadjusted.Time, i); }
  double RawLower(int i) const { return Value(Unadjusted.Lower, i); }
  double RawUpper(int i) const { return Value(Unadjusted.Upper, i); }
  // The time of the root's child that is not the outgroup cluster.
  double IngroupRootTime = 0;
  std::string Newick, CalibratedNewick;
  void SetCalibrations(TCalibrations* calibrations) { FCalibrations = calibrations; }
  bool HasCalibrations() const;
  std::string GetNewick(bool withCalibrations) const { return withCalibrations ? CalibratedNewick : Newick; }
  bool WriteToFile(TBinaryWriter& out) const;

 private:
  const TNodeValues& Values() const { return UseAdjusted ? Adjusted : Unadjusted; }
  static double Value(const std::vector<double>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : -1;
  }
  TCalibrations* FCalibrations = nullptr;  // not owned
};

}  // namespace kest
