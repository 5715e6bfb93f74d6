/*
 * Derives figures from the results of a little-bootstraps run, sets them beside those of a second
 * run in a text table, and stores them in a session as a flat binary record. WriteToFile and
 * ReadFromFile share one field order with no tags between fields, so a change to one has to be
 * mirrored in the other.
 */
#include "analysis/LbsSummary.h"

#include <istream>
#include <ostream>

#include "core/BinaryStream.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"

namespace kest {

// A mean of 500 patterns per sample out of 2000 gives 25. The zero check avoids dividing by an
// empty count.
double TLittleBootstrapsSummary::ActualFinalPercentPatternsUsed() const {
  return NumSitePatterns > 0 ? MeanSitePatternsPerSample / static_cast<double>(NumSitePatterns) * 100 : 0;
}

bool TLittleBootstrapsSummary::UsedSubsampling() const {
  // Narrowing to single precision absorbs rounding noise: 99.999999 becomes 100 and doesn't count
  // as subsampling, while 99.9 does.
  const float percent = static_cast<float>(FinalTargetPercentSitePatterns);
  return FinalNumReps > 1 || FinalNumSamples > 1 || (percent < 100 && 100 - percent > 1e-12);
}

// This object fills the Result column and d the Dbl-Check column.
std::unique_ptr<TStringList> TLittleBootstrapsSummary::DoubleCheckTable(
    const TLittleBootstrapsSummary& d) const {
  auto lines = std::make_unique<TStringList>();
  auto whole = [&](const char* name, double a, double b) {
    lines->Add(Format("%-30s %8.0n %8.0n", name, a, b));
  };
  auto fixed = [&](const char* name, double a, double b) {
    lines->Add(Format("%-30s %8.2f %8.2f", name, a, b));
  };
  lines->Add(Format("%-30s %-8s %-8s", "Property", "Result", "Dbl-Check"));
  whole("No. of Site Patterns", static_cast<double>(NumSitePatterns), static_cast<double>(d.NumSitePatterns));
  fixed("Subsample size (%)", InitialTargetPercentSitePatterns, d.InitialTargetPercentSitePatterns);
  whole("No. of Sites per Sample", InitialSubsampleSize, d.InitialSubsampleSize);
  whole("Subsamples", InitialNumSamples, d.InitialNumSamples);
  whole("Replicates/subsample", InitialNumReps, d.InitialNumReps);
  fixed("Avg BCL", AvgBcl, d.AvgBcl);
  fixed("%BCL >= 95", PercentBcl_95, d.PercentBcl_95);
  fixed("Avg Precision of BCL >= 95", AvgPrecision_BCL95, d.AvgPrecision_BCL95);
  // A negative value leaves the row out. This object's value alone decides that and the number
  // format, for both columns.
  if (AvgBlensMeanSqErr >= 0) {
    // Two decimals would show 0.004 as 0.00, so small values are printed with an exponent.
    if (AvgBlensMeanSqErr < 0.01)
      lines->Add(
          Format("%-30s %.3e %.3e", "Avg Branch Length Variance", AvgBlensMeanSqErr, d.AvgBlensMeanSqErr));
    else
      fixed("Avg Branch Length Variance", AvgBlensMeanSqErr, d.AvgBlensMeanSqErr);
  }
  return lines;
}

void TLittleBootstrapsSummary::WriteToFile(std::ostream& out) const {
  TBinaryWriter w(out);
  w.WriteDouble(AvgBcl);
  w.WriteDouble(AvgBlensMeanSqErr);
  w.WriteInt32(AvgNumConfigsUsed);
  w.WriteDouble(AvgPrecision_BCL95);
  w.WriteInt32(FinalNumReps);
  w.WriteInt32(FinalNumSamples);
  w.WriteInt32(FinalSubsampleSize);
  w.WriteDouble(FinalTargetPercentSitePatterns);
  w.WriteBool(FullAlignmentWasForciblyUsed);
  w.WriteBool(IsPartialResult);
  w.WriteInt32(InitialNumReps);
  w.WriteInt32(InitialNumSamples);
  w.WriteInt32(MeanSitePatternsPerSample);
  w.WriteInt32(NumSampleSizeIncreases);
  w.WriteInt64(NumSitePatterns);
  w.WriteInt32(InitialSubsampleSize);
  w.WriteDouble(InitialTargetPercentSitePatterns);
  w.WriteDouble(PercentBcl_95);
  // Stays last, so that a record without it is simply a shorter one with the same beginning.
  w.WriteInt32(MLAnalyzerVersion);
}

bool TLittleBootstrapsSummary::ReadFromFile(std::istream& in, int32_t sessionVersion) {
  TBinaryReader r(in);
  const bool withVersion = sessionVersion > 1207;
  // The size passed has to agree with the fields read below, so the constants must change along
  // with the field list.
  r.CheckCount(withVersion ? kRecordBytes : kRecordBytesBefore1208, 1, "little-bootstraps summary");
  AvgBcl = r.ReadDouble();
  AvgBlensMeanSqErr = r.ReadDouble();
  AvgNumConfigsUsed = r.ReadInt32();
  AvgPrecision_BCL95 = r.ReadDouble();
  FinalNumReps = r.ReadInt32();
  FinalNumSamples = r.ReadInt32();
  FinalSubsampleSize = r.ReadInt32();
  FinalTargetPercentSitePatterns = r.ReadDouble();
  FullAlignmentWasForciblyUsed = r.ReadBool();
  IsPartialResult = r.ReadBool();
  InitialNumReps = r.ReadInt32();
  InitialNumSamples = r.ReadInt32();
  MeanSitePatternsPerSample = r.ReadInt32();
  NumSampleSizeIncreases = r.ReadInt32();
  NumSitePatterns = r.ReadInt64();
  InitialSubsampleSize = r.ReadInt32();
  InitialTargetPercentSitePatterns = r.ReadDouble();
  PercentBcl_95 = r.ReadDouble();
  // For sessions up to 1207 the member keeps the value it had before the call.
  if (withVersion) MLAnalyzerVersion = r.ReadInt32();
  // A record without site patterns gives false, though the fields have been overwritten by then.
  return NumSitePatterns > 0;
}

}  // namespace kest
