#pragma once
// What a little-bootstraps run started with, ended with and how precise its support values were; it
// travels with the analysis into tree sessions.
#include <cstdint>
#include <iosfwd>
#include <memory>

namespace kest {

class TStringList;

class TLittleBootstrapsSummary {
 public:
  // Bytes of the session record, without and with MLAnalyzerVersion.
  static constexpr int64_t kRecordBytesBefore1208 = 94;
  static constexpr int64_t kRecordBytes = 98;

  double AvgBcl = -1.0;
  double AvgBlensMeanSqErr = -1.0;
  int32_t AvgNumConfigsUsed = -1;
  double AvgPrecision_BCL95 = -1.0;
  int32_t FinalNumReps = -1;
  int32_t FinalNumSamples = -1;
  int32_t FinalSubsampleSize = 0;
  double FinalTargetPercentSitePatterns = -1.0;
  bool FullAlignmentWasForciblyUsed = false;
  bool IsPartialResult = false;
  int32_t InitialNumReps = -1;
  int32_t InitialNumSamples = -1;
  int32_t MeanSitePatternsPerSample = 0;
  int32_t MLAnalyzerVersion = -1;
  int32_t NumSampleSizeIncreases = 0;
  int64_t NumSitePatterns = -1;
  int32_t InitialSubsampleSize = -1;
  double InitialTargetPercentSitePatterns = -1.0;
  double PercentBcl_95 = -1.0;

  double ActualFinalPercentPatternsUsed() const;
  // More than one replicate or subsample, or less than 100 % of the patterns (within 1e-12, in single
  // precision): a fresh summary's -1 % counts as subsampling.
  bool UsedSubsampling() const;
  // This run beside its double check, one "Property" line each.
  std::unique_ptr<TStringList> DoubleCheckTable(const TLittleBootstrapsSummary& dblCheck) const;

  void WriteToFile(std::ostream& out) const;
  // MLAnalyzerVersion is read from sessions after 1207. Raises on a short record; true when
  // NumSitePatterns > 0.
  bool ReadFromFile(std::istream& in, int32_t sessionVersion);
};

}  // namespace kest
