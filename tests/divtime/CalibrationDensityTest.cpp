/*
 * Holds the calibration densities to reference values from a CSV file and to bounds, texts and
 * curves worked by hand, then checks random draws and the session record. The densities come from
 * static factories that hand over an owning pointer. A default-constructed density stands for no
 * distribution: its lower bound is -1, its description and curve are empty, and drawing from it
 * throws. Bounds found by sampling live in the density beside its parameters and take precedence
 * over the computed ones until they are reset, so the order of set, copy and reset matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/AppFlags.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "support/TestSupport.h"
#include "tree/CalibrationDensity.h"

namespace kest {
namespace {

using test::DataPath;

// A kind that is neither normal nor lognormal ends up as an exponential, with p1 as offset and p2
// as rate. p3 is used by the lognormal alone.
std::unique_ptr<TCalibrationDensity> Make(const std::string& kind, double p1, double p2, double p3) {
  if (kind == "normal") return TCalibrationDensity::CreateNormal(p1, p2);
  if (kind == "lognormal") return TCalibrationDensity::CreateLogNormal(p1, p2, p3);
  return TCalibrationDensity::CreateExponential(p1, p2);
}

// Quantiles and densities of R (tests/data/divtime/densities.R) over a grid of parameters.
TEST(CalibrationDensity, QuantilesAndDensitiesEqualR) {
  std::ifstream in(DataPath("divtime/densities.csv"));
  ASSERT_TRUE(in.good());
  std::string line;
  // The first line is read and dropped before the loop, so it does not count towards the rows.
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    TStringList f;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, ',');) f.Add(cell);
    ASSERT_EQ(f.Count(), 7) << line;
    // std::stod throws on an empty cell, so a row needs a number in all three parameter columns,
    // even for a kind that takes two.
    const auto d = Make(f[0], std::stod(f[1]), std::stod(f[2]), std::stod(f[3]));
    const double arg = std::stod(f[5]), expected = std::stod(f[6]);
    double got;
    // A "q" row compares a bound: an argument such as 0.025 picks the lower one, 0.975 the upper
    // one. Other rows compare the density at the argument.
    if (f[4] == "q")
      got = arg < 0.5 ? d->GetMinTime() : d->GetMaxTime();
    else
      got = d->DensityAt(arg);
    // The tolerance is absolute up to 1 and relative above it: an expected 120 may be off by
    // 1.2e-8.
    EXPECT_NEAR(got, expected, 1e-10 * std::max(1.0, std::fabs(expected))) << line;
    ++rows;
  }
  // A truncated CSV would pass the loop with fewer comparisons; the fixed count catches that.
  EXPECT_EQ(rows, 88);
}

TEST(CalibrationDensity, BoundsOfWorkedExamples) {
  struct Case {
    std::unique_ptr<TCalibrationDensity> d;
    double lo, hi;
  };
  // The bounds are the 2.5% and 97.5% points. Normal: 100 - 1.96 * 10 = 80.4. Exponential with
  // offset 10 and rate 0.5: 10 - ln(0.975) / 0.5 = 10.0506 and 10 - ln(0.025) / 0.5 = 17.3778. A
  // uniform gives its full range instead.
  Case cases[] = {{TCalibrationDensity::CreateNormal(100, 10), 80.4004, 119.5996},
                  {TCalibrationDensity::CreateNormal(1, 1), 0, 2.96},  // the 2.5% point is cut at 0
                  {TCalibrationDensity::CreateExponential(10, 0.5), 10.0506, 17.3778},
                  {TCalibrationDensity::CreateExponentialFromMean(10, 4), 10.1013, 24.7555},
                  {TCalibrationDensity::CreateUniform(3, 8), 3, 8}};
  for (const Case& c : cases) {
    EXPECT_NEAR(c.d->GetMinTime(), c.lo, 5e-5) << c.d->GetDescription();
    // Looser than the lower bound's tolerance because 2.96 is written with two decimals while the
    // computed value is 2.95996.
    EXPECT_NEAR(c.d->GetMaxTime(), c.hi, 5e-3) << c.d->GetDescription();
  }
  EXPECT_DOUBLE_EQ(TCalibrationDensity::CreateExponentialFromMean(10, 4)->Lambda, 0.25);
  EXPECT_EQ(TCalibrationDensity().GetMinTime(), -1);
}

TEST(CalibrationDensity, Descriptions) {
  // These strings use the key=value form that calibration lines carry, with eight decimals and
  // commas between thousands, so a change here also changes the saved calibration text.
  EXPECT_EQ(TCalibrationDensity::CreateExponential(10, 0.5)->GetDescription(),
            "Distribution=exponential offset=10.00000000 lambda=0.50000000");
  EXPECT_EQ(TCalibrationDensity::CreateNormal(2500.5, 2)->GetDescription(),
            "Distribution=normal mean=2,500.50000000 stddev=2.00000000");
  EXPECT_EQ(TCalibrationDensity::CreateLogNormal(24, 1, 0.4)->GetDescription(),
            "Distribution=lognormal offset=24.00000000 mean=1.00000000 stddev=0.40000000");
  EXPECT_EQ(TCalibrationDensity::CreateUniform(35, 45)->GetDescription(),
            "Distribution=uniform mintime=35.00000000 maxtime=45.00000000");
  EXPECT_EQ(TCalibrationDensity().GetDescription(), "");
}

TEST(CalibrationDensity, CurvePoints) {
  // The curve extends the range 0 to 10 by its own width on both sides, in steps of a tenth of
  // that width: X runs from -10 to 19, which is 30 points.
  const auto points = TCalibrationDensity::CreateUniform(0, 10)->GetCurvePoints();
  ASSERT_EQ(points.size(), 30u);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i].X, -10.0 + static_cast<double>(i));
    EXPECT_DOUBLE_EQ(points[i].Y, points[i].X >= 0 && points[i].X <= 10 ? 0.1 : 0.0) << points[i].X;
  }
  // Points less than 1 apart widen the range to 1: a step of 0.01.
  const auto narrow = TCalibrationDensity::CreateNormal(50, 0.1)->GetCurvePoints();
  ASSERT_GT(narrow.size(), 2u);
  EXPECT_NEAR(narrow[1].X - narrow[0].X, 0.01, 1e-12);
  // Normal curves start at 0 at the lowest; shifted kinds are evaluated past their offset.
  EXPECT_GE(TCalibrationDensity::CreateNormal(1, 1)->GetCurvePoints().front().X, 0.0);
  const auto e = TCalibrationDensity::CreateExponential(10, 0.5);
  // X lies on the time axis, while DensityAt takes the distance past the offset: the point at X =
  // 12 has the value DensityAt(2).
  for (const TFloatPoint& p : e->GetCurvePoints()) EXPECT_DOUBLE_EQ(p.Y, e->DensityAt(p.X - 10));
  EXPECT_TRUE(TCalibrationDensity().GetCurvePoints().empty());
}

TEST(CalibrationDensity, SampledBoundsOverrideUntilReset) {
  auto d = TCalibrationDensity::CreateNormal(100, 10);
  d->SetSampledMinTime(12);
  d->SetSampledMaxTime(130);
  EXPECT_EQ(d->GetMinTime(), 12);
  EXPECT_EQ(d->GetMaxTime(), 130);
  TCalibrationDensity copy;
  // Assign carries the sampled bounds along with the kind, so the copy reports 12 as well.
  copy.Assign(*d);
  EXPECT_EQ(copy.GetMinTime(), 12);
  EXPECT_EQ(copy.Kind, cdNormal);
  d->ResetSampledBounds();
  EXPECT_NEAR(d->GetMinTime(), 80.4004, 5e-5);
}

TEST(CalibrationDensity, DrawsAreOrderedSeededAndAboveTheFloor) {
  // Parameters that put much of the mass near or below zero: about 40% of Normal(0.5, 2) is
  // negative, and the lognormal's median is exp(-8), about 0.0003. The floor of 0.0001 is
  // therefore really reached.
  const std::unique_ptr<TCalibrationDensity> kinds[] = {
      TCalibrationDensity::CreateNormal(0.5, 2), TCalibrationDensity::CreateLogNormal(0, -8, 1),
      TCalibrationDensity::CreateExponential(0, 50), TCalibrationDensity::CreateUniform(0, 10)};
  for (const auto& d : kinds) {
    // Two engines with one seed go through the same calls; any state kept outside the engine would
    // make the pairs differ.
    TRandomEngine a(7), b(7);
    for (int i = 0; i < 500; ++i) {
      double lo, hi, lo2, hi2;
      d->DrawMinMaxPair(a, lo, hi);
      d->DrawMinMaxPair(b, lo2, hi2);
      ASSERT_LE(lo, hi);
      ASSERT_GE(lo, 0.0001);
      ASSERT_EQ(lo, lo2);
      ASSERT_EQ(hi, hi2);
    }
  }
  TRandomEngine e(1);
  double lo, hi;
  EXPECT_THROW(TCalibrationDensity().DrawMinMaxPair(e, lo, hi), EKestError);
  // The developer flag is global, so it is switched back directly after the draw. While it is on,
  // a pair comes out as whole numbers.
  SetIsDeveloper(true);
  kinds[3]->DrawMinMaxPair(e, lo, hi);
  SetIsDeveloper(false);
  EXPECT_EQ(lo, std::floor(lo));
  EXPECT_EQ(hi, std::ceil(hi));
}

TEST(CalibrationDensity, GaussianDrawsHaveTheirMoments) {
  TRandomEngine e(75);
  double sum = 0, sq = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double x = GaussianDraw(e, 3, 2);
    sum += x;
    sq += x * x;
  }
  const double mean = sum / n, var = sq / n - mean * mean;
  // The standard error of the mean is 2 / sqrt(20000) = 0.014 and that of the variance about 0.04,
  // so both tolerances are over three standard errors wide.
  EXPECT_NEAR(mean, 3, 0.05);
  EXPECT_NEAR(var, 4, 0.15);
}

TEST(CalibrationDensity, SessionRecordKeepsParametersNotSampledBounds) {
  auto d = TCalibrationDensity::CreateLogNormal(24, 1, 0.4);
  d->SetSampledMinTime(30);
  std::stringstream s;
  TBinaryWriter w(s);
  d->WriteToSession(w);
  // Four doubles and one byte for the kind: 4 * 8 + 1 = 33. The sampled bound of 30 adds nothing,
  // which is why it reads back as -1.
  EXPECT_EQ(s.str().size(), 33u);
  TBinaryReader r(s);
  TCalibrationDensity back;
  back.ReadFromSession(r);
  EXPECT_EQ(back.Kind, cdLogNormal);
  EXPECT_EQ(back.Offset, 24);
  EXPECT_EQ(back.Mean, 1);
  EXPECT_EQ(back.StdDev, 0.4);
  EXPECT_EQ(back.Lambda, 1);
  EXPECT_EQ(back.SampledMinTime, -1);
}

}  // namespace
}  // namespace kest
