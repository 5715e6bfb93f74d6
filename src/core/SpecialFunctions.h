#pragma once
// Incomplete gamma and beta functions, the tail probabilities of the small tests, and descriptive statistics.
#include <cstdint>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

double GammLn(double x);
// The regularised lower incomplete gamma P(a, x) by its series; gln receives ln Gamma(a).
double GammaSer(double a, double x, double& gln);
// The regularised upper incomplete gamma Q(a, x) by its continued fraction; gln receives ln Gamma(a).
double GammaCfn(double a, double x, double& gln);
double GammaQ(double a, double x);
// Q(a, x) to full double precision (GammaQ stops at 3e-7 relative).
double UpperIncompleteGammaRatio(double a, double x);
double Factln(int32_t n);
double BetaCfn(double a, double b, double x);
// The regularised incomplete beta function I_x(a, b).
double Betai(double a, double b, double x);
// Two-tailed probability of a t statistic with 120 degrees of freedom.
double StudentTPValue120(double t);
// 1 - Phi(z') from a four-decimal normal table, z' the largest tabulated value not above z (NaN for NaN).
double ZTestUpperTailP(double z);
// One-tailed Fisher exact test of x1 successes in n1 trials against x2 in n2, summed from the observed
// table towards the extreme in the direction of its deviation.
double FisherExactOneTailed(int32_t x1, int32_t n1, int32_t x2, int32_t n2);
inline double FisherExactTest(int32_t a, int32_t b, int32_t c, int32_t d) {
  return FisherExactOneTailed(a, b, c, d);
}

// Sample standard deviation about the given mean; 0 for fewer than two values or no variance.
Extended StdDeviation(const TArrayOfExt& values, Extended mean);
Extended StdDevOfValues(const TArrayOfExt& values);
Extended VarianceOfValues(const TArrayOfExt& values, int32_t n);
Extended TotalVarianceOfValues(const TArrayOfExt& values, int32_t n);
void SumsAndSquares(const TArrayOfExt& values, int32_t n, Extended& sum, Extended& sumOfSquares);
Extended BootstrapConfidenceStdErr(int32_t n, Extended p);
Extended PercentDifference(Extended a, Extended b);
bool SameValueWithin(Extended x, Extended y, Extended relTolerance, Extended absTolerance);
bool ValueInRange(Extended value, Extended low, Extended high);

}  // namespace kest
