/*
 * Pools the times of one tree node over several samples into a mean with an upper and a lower
 * bound. Within a sample, Differences measures how far the bounds lie from the times and Spread
 * reduces that to a centre and a spread. CombineSpreads joins the samples into one offset, which
 * UpperOf and LowerOf apply to the pooled mean. Finalize runs this chain and checks the result,
 * and the getters call EnsureFinalized before they return a value. A session stores the pooled
 * results, not the samples.
 */
#include "tree/NodeTimeData.h"

#include <cmath>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr double kTolerance = 1e-12;
// Shared by writer and reader, so that a label that was saved can be read back.
constexpr int64_t kMaxLabelBytes = 32767;

// The order matters: Differences tells relative from absolute times by comparing with
// skLowerRelative, so both relative kinds must come first.
enum TSpreadKind { skUpperRelative, skLowerRelative, skUpperAbsolute, skLowerAbsolute };

TExtendedList Differences(const TNodeTimeData& d, TSpreadKind kind) {
  TExtendedList out;
  const TExtendedList& time = kind <= skLowerRelative ? d.RizIvozs : d.DivTimes;
  const TExtendedList& bound = kind == skUpperRelative   ? d.RizIvozUppers
                               : kind == skLowerRelative ? d.RizIvozLowers
                               : kind == skUpperAbsolute ? d.DivTimeUppers
                                                         : d.DivTimeLowers;
  // Times and bounds are paired by position; entries beyond the shorter list are ignored.
  const int32_t count = std::min(time.Count(), bound.Count());
  for (int32_t k = 0; k < count; ++k) {
    switch (kind) {
      case skUpperRelative:
      case skUpperAbsolute:
        out.Add(bound[k] - time[k]);
        break;
      case skLowerRelative: {
        // The relative lower distance is rounded to single precision and cut at 0, so a bound
        // above its time counts as no distance. The absolute one below keeps its sign and
        // precision.
        const float diff = static_cast<float>(time[k] - bound[k]);
        out.Add(diff < 0 ? 0.0 : static_cast<Extended>(diff));
        break;
      }
      case skLowerAbsolute:
        out.Add(time[k] - bound[k]);
        break;
    }
  }
  return out;
}

TTimeSpread Spread(TExtendedList diffs, bool useMean, bool hasReference) {
  TTimeSpread s;
  // HasData stays false here, and CombineSpreads then leaves the sample out instead of averaging
  // in zeros.
  if (!hasReference) return s;
  s.HasData = true;
  s.Spread = diffs.Variance();
  s.Centre = useMean ? diffs.Mean() : diffs.Median();
  // Spread holds the variance up to here and its root afterwards: 0.04 becomes 0.2. The test also
  // keeps sqrt from a variance that rounding has left slightly below zero.
  if (s.Spread > kTolerance) s.Spread = std::sqrt(s.Spread);
  return s;
}

struct TBound {
  bool HasData = false;
  Extended Offset = 0;  // the distance of the bound from the time
  bool ZeroWidth = false;
};

// w + s q / w from the centres and spreads of the samples that hold data.
TBound CombineSpreads(const std::vector<TTimeSpread>& spreads) {
  TBound b;
  TExtendedList centres, widths;
  for (const auto& s : spreads)
    if (s.HasData) {
      centres.Add(s.Centre);
      widths.Add(s.Spread);
    }
  if (centres.Count() == 0) return b;
  b.HasData = true;
  // The averages run over samples, so each sample with data weighs the same however many times it
  // holds.
  const Extended w = centres.Mean();
  const Extended s = widths.Mean();
  const Extended q = centres.Quantile(0.975);
  // w is the divisor below. With a centre of practically zero, the bound is placed on the time
  // itself.
  if (std::fabs(static_cast<float>(w)) <= kTolerance) {
    b.ZeroWidth = true;
    return b;
  }
  // If the samples all have centre 0.2 and spread 0.1, then w and q are 0.2, s is 0.1 and the
  // offset is 0.2 + 0.1 * 0.2 / 0.2 = 0.3.
  b.Offset = w + s * q / w;
  return b;
}

Extended UpperOf(Extended time, const TBound& b) {
  // No data gives a bound of 0. Finalize then throws for a time above the tolerance, since the
  // upper bound lies below it.
  if (!b.HasData) return 0;
  return b.ZeroWidth ? time : time + b.Offset;
}

// In double precision: rounding to single precision could lift the bound above the time and fail a
// valid interval.
Extended LowerOf(Extended time, const TBound& b) {
  if (!b.HasData) return 0;
  if (b.ZeroWidth) return time;
  const Extended lower = time - b.Offset;
  // A time cannot go below zero: 0.1 with an offset of 0.3 gives 0, not -0.2.
  return lower < 0 ? 0 : lower;
}

}  // namespace

TTimeSpread TNodeTimeData::UpperRizIvozSpread(bool useMean) {
  // Whether a sample takes part depends on its times, not on its bounds; the three methods below
  // follow the same rule.
  return Spread(Differences(*this, skUpperRelative), useMean, RizIvozs.Count() > 0);
}
TTimeSpread TNodeTimeData::LowerRizIvozSpread(bool useMean) {
  return Spread(Differences(*this, skLowerRelative), useMean, RizIvozs.Count() > 0);
}
TTimeSpread TNodeTimeData::UpperDivTimeSpread(bool useMean) {
  return Spread(Differences(*this, skUpperAbsolute), useMean, DivTimes.Count() > 0);
}
TTimeSpread TNodeTimeData::LowerDivTimeSpread(bool useMean) {
  return Spread(Differences(*this, skLowerAbsolute), useMean, DivTimes.Count() > 0);
}

TMultiSampleNodeTimeData::TMultiSampleNodeTimeData(int32_t numSamples, const std::string& label)
    : Label(label), NumSamples(numSamples) {
  for (int32_t i = 0; i < numSamples; ++i) Samples.push_back(std::make_unique<TNodeTimeData>(label));
}

// The pointer still belongs to this object and dies with ResetSamples; an index out of range gives
// nullptr.
TNodeTimeData* TMultiSampleNodeTimeData::GetSample(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(Samples.size()) ? Samples[static_cast<size_t>(i)].get() : nullptr;
}

// Drops the old samples with their data. Clearing IsFinalized marks the pooled values as out of
// date, since they are not reset here.
void TMultiSampleNodeTimeData::ResetSamples(int32_t n) {
  Samples.clear();
  for (int32_t i = 0; i < n; ++i) {
    auto s = std::make_unique<TNodeTimeData>(Label);
    s->NodeId = NodeId;
    Samples.push_back(std::move(s));
  }
  NumSamples = n;
  IsFinalized = false;
}

void TMultiSampleNodeTimeData::Finalize() {
  TExtendedList times, errors, divTimes;
  std::vector<TTimeSpread> upper, lower, upperAbs, lowerAbs;
  for (const auto& s : Samples) {
    // The lists are joined before the mean is taken, so a sample with more entries weighs more in
    // the time, unlike in the interval.
    times.AddList(s->RizIvozs);
    errors.AddList(s->StdErrs);
    divTimes.AddList(s->DivTimes);
    // The argument true makes the centre the mean of the distances rather than their median.
    upper.push_back(s->UpperRizIvozSpread(true));
    lower.push_back(s->LowerRizIvozSpread(true));
    if (HasDivTimes) {
      upperAbs.push_back(s->UpperDivTimeSpread(true));
      lowerAbs.push_back(s->LowerDivTimeSpread(true));
    }
  }
  RizIvoz = times.Mean();
  StdErr = errors.Mean();
  if (HasDivTimes) DivTime = divTimes.Mean();
  RizIvozUpper = UpperOf(RizIvoz, CombineSpreads(upper));
  RizIvozLower = LowerOf(RizIvoz, CombineSpreads(lower));
  if (HasDivTimes) {
    DivTimeUpper = UpperOf(DivTime, CombineSpreads(upperAbs));
    DivTimeLower = LowerOf(DivTime, CombineSpreads(lowerAbs));
  }
  // The bounds may miss the time by rounding, up to the tolerance; beyond that the interval is
  // refused. IsFinalized is set only after the checks, so a throw here does not mark the values as
  // final.
  if (RizIvoz - RizIvozUpper > kTolerance)
    throw EKestError(Format("invalid CI - rizivoz is %.8f but upper bound is %.8f", RizIvoz, RizIvozUpper));
  if (RizIvozLower - RizIvoz > kTolerance)
    throw EKestError(Format("invalid CI - rizivoz is %.8f but lower bound is %.8f", RizIvoz, RizIvozLower));
  if (HasDivTimes) {
    if (DivTime - DivTimeUpper > kTolerance)
      throw EKestError(
          Format("invalid CI - divtime is %.8f but upper bound is %.8f.", DivTime, DivTimeUpper));
    if (DivTimeLower - DivTime > kTolerance)
      throw EKestError(
          Format("invalid CI - divtime is %.8f but lower bound is %.8f.", DivTime, DivTimeLower));
  }
  IsFinalized = true;
}

Extended TMultiSampleNodeTimeData::GetRizIvoz() {
  EnsureFinalized();
  return RizIvoz;
}
Extended TMultiSampleNodeTimeData::GetStdErr() {
  EnsureFinalized();
  return StdErr;
}
Extended TMultiSampleNodeTimeData::GetRizIvozLower() {
  EnsureFinalized();
  return RizIvozLower;
}
Extended TMultiSampleNodeTimeData::GetRizIvozUpper() {
  EnsureFinalized();
  return RizIvozUpper;
}
Extended TMultiSampleNodeTimeData::GetDivTime() {
  EnsureFinalized();
  return DivTime;
}
Extended TMultiSampleNodeTimeData::GetDivTimeLower() {
  EnsureFinalized();
  return DivTimeLower;
}
Extended TMultiSampleNodeTimeData::GetDivTimeUpper() {
  EnsureFinalized();
  return DivTimeUpper;
}

void TMultiSampleNodeTimeData::WriteToSession(TBinaryWriter& file) const {
  if (!IsFinalized)
    throw EKestError("trying to save session for TMultiTreeNodeTimeData which has not been finalized");
  file.WriteBool(HasDivTimes);
  // The values carry no names in the stream, so ReadFromSession must list them in this same order.
  for (const Extended v : {RizIvoz, DivTime, RizIvozUpper, RizIvozLower, DivTimeUpper, DivTimeLower, StdErr})
    file.WriteExtended(v);
  file.WriteBool(IsFinalized);
  file.WriteInt32(NodeId);
  file.WriteInt32(NumSamples);
  // Readers take at most 32767 bytes; a longer label is cut at a character boundary.
  size_t length = Label.size();
  if (length > static_cast<size_t>(kMaxLabelBytes)) {
    // UTF-8 continuation bytes have the form 10xxxxxx. If a three-byte character starts at 32766,
    // the byte at 32767 is a continuation, so the cut moves back to 32766 and drops the character
    // whole.
    length = static_cast<size_t>(kMaxLabelBytes);
    while (length > 0 && (static_cast<unsigned char>(Label[length]) & 0xC0) == 0x80) --length;
  }
  file.WriteString(Label.substr(0, length));
}

// Restores the pooled values and the flag but does not touch Samples, so NumSamples tells how many
// there were, not how many GetSample can return.
void TMultiSampleNodeTimeData::ReadFromSession(TBinaryReader& file, bool extendedReals) {
  HasDivTimes = file.ReadBool();
  Extended* fields[] = {&RizIvoz,      &DivTime,      &RizIvozUpper, &RizIvozLower,
                        &DivTimeUpper, &DivTimeLower, &StdErr};
  // extendedReals is passed on for each value to tell the reader how the stream holds its reals;
  // one setting applies to all seven.
  for (Extended* f : fields) *f = file.ReadReal(extendedReals);
  IsFinalized = file.ReadBool();
  NodeId = file.ReadInt32();
  NumSamples = file.ReadInt32();
  Label = file.ReadString(kMaxLabelBytes);
}

}  // namespace kest
