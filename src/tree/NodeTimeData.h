#pragma once
// Divergence times of one tree node over many RizIvoz runs, and the rule that combines the runs of
// several subsamples into one time with a confidence interval.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ExtendedList.h"
#include "core/KestConsts.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;

struct TTimeSpread {
  Extended Centre = 0;
  Extended Spread = 0;
  bool HasData = false;
};

class TNodeTimeData {
 public:
  explicit TNodeTimeData(const std::string& label) : Label(label) {}

  TExtendedList Values;
  int32_t NodeId = -1;
  std::string Label;
  TExtendedList RizIvozs;
  TExtendedList RizIvozLowers;
  TExtendedList RizIvozUppers;
  TExtendedList StdErrs;
  TExtendedList DivTimes;
  TExtendedList DivTimeLowers;
  TExtendedList DivTimeUppers;

  Extended MeanRizIvoz() const { return RizIvozs.Mean(); }
  Extended MeanStdErr() const { return StdErrs.Mean(); }
  Extended MeanRizIvozLower() const { return RizIvozLowers.Mean(); }
  Extended MeanRizIvozUpper() const { return RizIvozUppers.Mean(); }
  Extended MeanDivTime() const { return DivTimes.Mean(); }
  Extended MeanDivTimeLower() const { return DivTimeLowers.Mean(); }
  Extended MeanDivTimeUpper() const { return DivTimeUppers.Mean(); }

  // Centre (mean or median) and standard deviation of the per-run distances between a time and its bound.
  TTimeSpread UpperRizIvozSpread(bool useMean);
  TTimeSpread LowerRizIvozSpread(bool useMean);
  TTimeSpread UpperDivTimeSpread(bool useMean);
  TTimeSpread LowerDivTimeSpread(bool useMean);

 private:
  TTimeSpread SpreadOf(bool useMean, const TExtendedList& reference);
};

class TMultiSampleNodeTimeData {
 public:
  TMultiSampleNodeTimeData(int32_t numSamples, const std::string& label);

  bool HasDivTimes = false;
  TExtendedList Values;
  Extended RizIvoz = 0;
  Extended DivTime = 0;
  Extended RizIvozUpper = 0;
  Extended RizIvozLower = 0;
  Extended DivTimeUpper = 0;
  Extended DivTimeLower = 0;
  Extended StdErr = 0;
  std::string Label;
  bool IsFinalized = false;
  int32_t NodeId = -1;
  int32_t NumSamples = 0;
  std::vector<std::unique_ptr<TNodeTimeData>> Samples;

  TNodeTimeData* GetSample(int32_t i) const;
  void ResetSamples(int32_t n);
  // Raises when a bound falls on the wrong side of its time.
  void Finalize();
  Extended GetRizIvoz();
  Extended GetStdErr();
  Extended GetRizIvozLower();
  Extended GetRizIvozUpper();
  Extended GetDivTime();
  Extended GetDivTimeLower();
  Extended GetDivTimeUpper();

  void WriteToSession(TBinaryWriter& file) const;
  // extendedReals: the reals are 10-byte extended values (else 8-byte doubles, older sessions).
  void ReadFromSession(TBinaryReader& file, bool extendedReals);

 private:
  void EnsureFinalized() {
    if (!IsFinalized) Finalize();
  }
};

}  // namespace kest
