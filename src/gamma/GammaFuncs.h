#pragma once
// Discrete-gamma category rates for the likelihood engine: the mean relative rates of n equal-probability
// categories of a gamma distribution with mean 1, interpolated from a compiled table of 100 bins at 100
// shapes (0.04 to about 212.47, a natural cubic spline per bin in ln shape). The tables are filled once, on
// first use or by InitGammaTables, and only read afterwards: queries are safe from any thread and allocate
// nothing.
#include <cstdint>

#include "core/KestConsts.h"

namespace kest {

constexpr int kGammaGridSize = 100;
constexpr int kGammaBinCount = 100;

// Fills the grid, the bin table and the spline coefficients if that has not happened yet.
void InitGammaTables();

// ln of the shape of grid point p (0-based), rounded to 12 decimals.
Extended GammaGrid(int p);
// Rate of bin k (probability interval [k/100, (k+1)/100]) at grid point p.
Extended GammaBinTable(int k, int p);
// One sixth of the second derivative at grid point p of the natural spline of bin k.
Extended GammaSplineCoeffs(int k, int p);

// The 100 bin rates at Alpha into Bins[0..99]; shapes beyond the grid are evaluated at its ends.
void InterpolateGammaBins(Extended* Bins, Extended Alpha);

// Rates[0..n-1] := mean rates of the n categories at Alpha (ascending, mean 1 within 1e-9); nothing for n
// < 1. For n above 100 each category takes its exact share of the bins it overlaps.
void DiscreteGammaRates(int32_t n, Extended* Rates, Extended Alpha);

// The rates the substitution models use: the table's by default, or those of the source a test injected.
void ComputeGammaCategoryRates(int32_t K, Extended* Rates, int32_t LastIndex, Extended Alpha);

using TGammaCategoryRatesSource = void (*)(int32_t n, Extended* Rates, Extended Alpha);
// Replaces the source of ComputeGammaCategoryRates (nullptr: the table); returns the previous one.
TGammaCategoryRatesSource SetGammaCategoryRatesSource(TGammaCategoryRatesSource Source);

}  // namespace kest
