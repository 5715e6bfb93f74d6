#pragma once
// A probability density on the time of a calibrated node: its 2.5% and 97.5% points stand for the node's
// minimum and maximum time, its curve is drawn by the parameters dialog and its draws feed the sampler.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RandomNumbers.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;

enum TCalibrationDensityKind : uint8_t { cdNormal, cdExponential, cdUniform, cdLogNormal, cdInvalid };

struct TFloatPoint {
  double X = 0;
  double Y = 0;
};

class TCalibrationDensity {
 public:
  TCalibrationDensity() = default;
  static std::unique_ptr<TCalibrationDensity> CreateNormal(double mean, double stdDev);
  static std::unique_ptr<TCalibrationDensity> CreateLogNormal(double offset, double mean, double stdDev);
  static std::unique_ptr<TCalibrationDensity> CreateExponential(double offset, double lambda);
  static std::unique_ptr<TCalibrationDensity> CreateExponentialFromMean(double offset, double mean);
  static std::unique_ptr<TCalibrationDensity> CreateUniform(double minTime, double maxTime);

  TCalibrationDensityKind Kind = cdInvalid;
  double SampledMaxTime = -1;
  double SampledMinTime = -1;
  double Mean = -1;
  double Lambda = -1;
  double StdDev = -1;
  double Offset = -1;
  double UniformMin = -1;
  double UniformMax = -1;

  void ResetSampledBounds() { SampledMinTime = SampledMaxTime = -1; }
  void SetKind(TCalibrationDensityKind kind) { Kind = kind; }
  void SetSampledMinTime(double value) { SampledMinTime = value; }
  void SetSampledMaxTime(double value) { SampledMaxTime = value; }
  // The sampled bound once a sampling run set it, else the distribution's point; -1 for an invalid kind.
  double GetMinTime() const;
  double GetMaxTime() const;
  // The distribution's 2.5% (97.5% when upper) point, never below 0.
  double DistributionPoint(bool upper) const;
  double DistributionMinTime() const { return DistributionPoint(false); }
  double DistributionMaxTime() const { return DistributionPoint(true); }
  // The density at x, which is already shifted by the offset for the kinds that have one.
  double DensityAt(double x) const;
  std::vector<TFloatPoint> GetCurvePoints() const;
  // Two draws, each at least 0.0001, the smaller first; floor and ceiling in developer mode.
  void DrawMinMaxPair(TRandomEngine& engine, double& minTime, double& maxTime) const;
  std::string GetDescription() const;
  void Assign(const TCalibrationDensity& source);
  void WriteToSession(TBinaryWriter& w) const;
  void ReadFromSession(TBinaryReader& r);
};

// A uniform draw in [0, 1) from the top 53 bits, the same on every platform.
double UniformDraw(TRandomEngine& engine);
// A normal draw by the polar method, the same on every platform.
double GaussianDraw(TRandomEngine& engine, double mean, double stdDev);

}  // namespace kest
