#pragma once
// The compiled discrete-gamma bin table, one row of 100 bin entries per grid point
// (scripts/gen_gamma_table.sh).

namespace kest {

constexpr int kGammaGridPoints = 100;
constexpr int kGammaBins = 100;

extern const double kGammaTableData[kGammaGridPoints][kGammaBins];

}  // namespace kest
