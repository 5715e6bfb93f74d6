/*
 * Stores the summary as a flat run of values without names or tags, so writing and reading must
 * keep the same order and widths. The analyzer version stands last because older sessions end
 * before it.
 */
#include "analysis/lbs_summary.h"

#include <istream>
#include <ostream>

#include "core/BinaryStream.h"

namespace kest {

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
  w.WriteInt32(MLAnalyzerVersion);
}

bool TLittleBootstrapsSummary::ReadFromFile(std::istream& in, int32_t sessionVersion) {
  TBinaryReader r(in);
  // Version 1207 still has the short record and 1208 the long one; for the short one
  // MLAnalyzerVersion keeps the value it had before the call.
  const bool withVersion = sessionVersion > 1207;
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
  if (withVersion) MLAnalyzerVersion = r.ReadInt32();
  // A record without site patterns counts as no summary. The fields are overwritten by then, so
  // false does not mean that the object is unchanged.
  return NumSitePatterns > 0;
}

}  // namespace kest
