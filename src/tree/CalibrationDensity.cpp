/*
 * Does the arithmetic for one time density, where Kind picks the formula and so which parameter
 * fields matter. The factories fill those fields; the percentile points, curve and random draws
 * are then computed from them on demand, with nothing cached. Bounds set by a sampling run replace
 * the percentile points in GetMinTime and GetMaxTime, but the curve keeps to the distribution
 * itself. An invalid kind answers with -1, 0 or an empty result, except when drawing, which
 * raises.
 */
#include "tree/CalibrationDensity.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>

#include "core/AppFlags.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// Tolerance for comparing doubles with 0 or with the -1 that marks an unset bound.
constexpr double kTiny = 1e-12;
constexpr double kMinDraw = 0.0001;

// Standard normal quantile, to be scaled by the caller: 0.975 gives about 1.96 and 0.025 about
// -1.96.
double NormalQuantile(double p) {
  return boost::math::quantile(boost::math::normal_distribution<double>(), p);
}

std::unique_ptr<TCalibrationDensity> Make(TCalibrationDensityKind kind) {
  auto d = std::make_unique<TCalibrationDensity>();
  d->Kind = kind;
  return d;
}

}  // namespace

// The shift leaves a whole number below 2^53, which a double holds exactly, so the scaled result
// can never round up to 1.
double UniformDraw(TRandomEngine& engine) {
  return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

double GaussianDraw(TRandomEngine& engine, double mean, double stdDev) {
  double u, v, s;
  // Points are drawn in the square from -1 to 1 until one falls inside the unit circle. The centre
  // is refused too, as s = 0 would take the logarithm of 0 and divide by it. The number of engine
  // values used therefore varies from call to call.
  do {
    u = 2 * UniformDraw(engine) - 1;
    v = 2 * UniformDraw(engine) - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  // The matching second normal value, from v, is not kept, so no state passes between calls and
  // the engine alone decides the sequence.
  return mean + stdDev * u * std::sqrt(-2 * std::log(s) / s);
}

std::unique_ptr<TCalibrationDensity> TCalibrationDensity::CreateNormal(double mean, double stdDev) {
  auto d = Make(cdNormal);
  d->Mean = mean;
  d->StdDev = stdDev;
  return d;
}

// Mean and StdDev describe the logarithm of the time above the offset, not the time itself. Lambda
// is filled in as well, but no log-normal formula here reads it.
std::unique_ptr<TCalibrationDensity> TCalibrationDensity::CreateLogNormal(double offset, double mean,
                                                                          double stdDev) {
  auto d = Make(cdLogNormal);
  d->Offset = offset;
  d->Mean = mean;
  d->StdDev = stdDev;
  d->Lambda = 1 / mean;
  return d;
}

// Mean is the distance from the offset, not a time: offset 10 and lambda 0.05 give Mean 20, so the
// average time is 30.
std::unique_ptr<TCalibrationDensity> TCalibrationDensity::CreateExponential(double offset, double lambda) {
  auto d = Make(cdExponential);
  d->Offset = offset;
  d->Lambda = lambda;
  d->Mean = 1 / lambda;
  return d;
}

std::unique_ptr<TCalibrationDensity> TCalibrationDensity::CreateExponentialFromMean(double offset,
                                                                                    double mean) {
  auto d = Make(cdExponential);
  d->Offset = offset;
  d->Mean = mean;
  d->Lambda = 1 / mean;
  return d;
}

std::unique_ptr<TCalibrationDensity> TCalibrationDensity::CreateUniform(double minTime, double maxTime) {
  auto d = Make(cdUniform);
  d->UniformMin = minTime;
  d->UniformMax = maxTime;
  return d;
}

// A normal with mean 100 and standard deviation 10 gives about 80.4 and 119.6. An exponential with
// offset 10 and lambda 0.1 gives about 10.25 and 46.89. The uniform kind returns its full limits
// instead of percentiles.
double TCalibrationDensity::DistributionPoint(bool upper) const {
  const double p = upper ? 0.975 : 0.025;
  double t = -1;
  switch (Kind) {
    case cdNormal:
      t = NormalQuantile(p) * StdDev + Mean;
      break;
    case cdLogNormal:
      t = std::exp(NormalQuantile(p) * StdDev + Mean) + Offset;
      break;
    // -ln(1 - p) / Lambda
    case cdExponential:
      t = (upper ? 3.6888794541139363 : 0.025317807984289876) / Lambda + Offset;
      break;
    case cdUniform:
      t = upper ? UniformMax : UniformMin;
      break;
    case cdInvalid:
      // Returned directly, because the clamp below would turn the -1 that means "no time" into a
      // valid 0.
      return -1;
  }
  return std::max(t, 0.0);
}

double TCalibrationDensity::GetMinTime() const {
  // Any value other than -1 counts as set, so a sampled bound of 0 is used and does not fall back
  // to the distribution.
  if (std::fabs(SampledMinTime + 1) > kTiny) return SampledMinTime;
  return DistributionMinTime();
}

double TCalibrationDensity::GetMaxTime() const {
  if (std::fabs(SampledMaxTime + 1) > kTiny) return SampledMaxTime;
  return DistributionMaxTime();
}

double TCalibrationDensity::DensityAt(double x) const {
  constexpr double kPi = 3.14159265358979323846;
  switch (Kind) {
    case cdNormal:
      // Dividing by the growing exponential is harmless far from the mean: when it overflows to
      // infinity the quotient is simply 0.
      return (1 / std::sqrt(2 * kPi * StdDev * StdDev)) /
             std::exp((x - Mean) * (x - Mean) / (2 * StdDev * StdDev));
    case cdLogNormal: {
      const double l = std::log(x) - Mean;
      return (1 / (x * StdDev * std::sqrt(2 * kPi))) * (1 / std::exp(l * l / (2 * StdDev * StdDev)));
    }
    case cdExponential: {
      if (x < 0) return 0;
      const double e = std::exp(x * Lambda);
      // With a positive Lambda, e is at least 1 here; the test matters only for a negative one,
      // where e can shrink towards 0 and the division would blow up.
      if (std::fabs(e) < kTiny) return 0;
      return Lambda / e;
    }
    case cdUniform: {
      if (x < UniformMin || x > UniformMax || std::fabs(UniformMax) < kTiny) return 0;
      const double width = UniformMax - UniformMin;
      // Limits that coincide would divide by 0, so the height is then 1. Limits 10 and 20 give
      // 0.1.
      return std::fabs(width) < kTiny ? 1 : 1 / width;
    }
    case cdInvalid:
      break;
  }
  return 0;
}

std::vector<TFloatPoint> TCalibrationDensity::GetCurvePoints() const {
  std::vector<TFloatPoint> points;
  // Needed before the range test, since an invalid kind has both points at -1 and would pass it.
  if (Kind == cdInvalid) return points;
  const double lo = DistributionMinTime(), hi = DistributionMaxTime();
  if (lo > hi) return points;
  // At least 1, so that equal bounds still give a step above 0 for the division further down.
  const double range = std::max(hi - lo, 1.0);
  const double step = range / (Kind == cdUniform ? 10 : 100);
  // Ten extra steps on each side show the tails. Uniform limits 10 and 20 give step 1, start 0 and
  // stop 30, hence 30 points at 0 to 29; stop itself is not plotted.
  double start = lo - 10 * step;
  if ((Kind == cdNormal || Kind == cdLogNormal) && start < 0) start = 0;
  const double stop = hi + 10 * step;
  const auto n = static_cast<int64_t>(std::ceil((stop - start) / step));
  const bool shifted = Kind == cdLogNormal || Kind == cdExponential;
  points.reserve(static_cast<size_t>(std::max<int64_t>(n, 0)));
  for (int64_t i = 0; i < n; ++i) {
    const double x = start + static_cast<double>(i) * step;
    // X stays the real time; just the argument of the density is moved back by the offset.
    points.push_back({x, DensityAt(shifted ? x - Offset : x)});
  }
  return points;
}

void TCalibrationDensity::DrawMinMaxPair(TRandomEngine& engine, double& minTime, double& maxTime) const {
  auto draw = [&]() -> double {
    switch (Kind) {
      case cdNormal:
        return GaussianDraw(engine, Mean, StdDev);
      case cdLogNormal:
        return LogNormalSample(Offset, Mean, StdDev, engine);
      case cdExponential:
        return ExponentialSample(Offset, Lambda, engine);
      case cdUniform:
        return UniformMin + std::fabs(UniformMax - UniformMin) * UniformDraw(engine);
      case cdInvalid:
        break;
    }
    throw EKestError("invalid calibration density distribution");
  };
  // Both draws come before the outputs are written, so an invalid kind raises with minTime and
  // maxTime untouched. A normal draw below zero is lifted to the limit.
  const double a = std::max(draw(), kMinDraw);
  const double b = std::max(draw(), kMinDraw);
  minTime = std::min(a, b);
  maxTime = std::max(a, b);
  // Widens the pair to whole numbers: 12.3 and 15.2 become 12 and 16. A minimum below 1 becomes 0
  // here, under the draw limit.
  if (IsDeveloper()) {
    minTime = std::floor(minTime);
    maxTime = std::ceil(maxTime);
  }
}

// The names and keys written here are among those the calibration line parser accepts, so a change
// on one side needs the same on the other.
std::string TCalibrationDensity::GetDescription() const {
  switch (Kind) {
    case cdNormal:
      return Format("Distribution=normal mean=%.8n stddev=%.8n", Mean, StdDev);
    case cdLogNormal:
      return Format("Distribution=lognormal offset=%.8n mean=%.8n stddev=%.8n", Offset, Mean, StdDev);
    case cdExponential:
      return Format("Distribution=exponential offset=%.8n lambda=%.8n", Offset, Lambda);
    case cdUniform:
      return Format("Distribution=uniform mintime=%.8n maxtime=%.8n", UniformMin, UniformMax);
    case cdInvalid:
      break;
  }
  return "";
}

// Copies field by field, sampled bounds included, so the copy reports the same times as its
// source. A new field must be added here by hand.
void TCalibrationDensity::Assign(const TCalibrationDensity& source) {
  Mean = source.Mean;
  StdDev = source.StdDev;
  Lambda = source.Lambda;
  Offset = source.Offset;
  UniformMin = source.UniformMin;
  UniformMax = source.UniformMax;
  Kind = source.Kind;
  SampledMinTime = source.SampledMinTime;
  SampledMaxTime = source.SampledMaxTime;
}

// The order of the four doubles and the kind byte is the format: ReadFromSession must take them in
// the same order. The byte is the enum's number, so reordering TCalibrationDensityKind would
// change the meaning of saved sessions.
void TCalibrationDensity::WriteToSession(TBinaryWriter& w) const {
  for (double v : {Mean, Lambda, StdDev, Offset}) w.WriteDouble(v);
  w.WriteByte(Kind);
}

void TCalibrationDensity::ReadFromSession(TBinaryReader& r) {
  Mean = r.ReadDouble();
  Lambda = r.ReadDouble();
  StdDev = r.ReadDouble();
  Offset = r.ReadDouble();
  const uint8_t kind = r.ReadByte();
  // Checked before the cast, so that Kind never holds a number outside the enum. The stored number
  // for cdInvalid itself is accepted.
  if (kind > cdInvalid)
    throw EKestError(Format("Damaged session data: calibration density kind %d is not known", kind));
  Kind = static_cast<TCalibrationDensityKind>(kind);
  // Sampled bounds are not part of the session data, so those left from earlier use are cleared
  // and the times come from the distribution again.
  ResetSampledBounds();
}

}  // namespace kest
