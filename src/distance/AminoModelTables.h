#pragma once
// Spectral tables of the two empirical amino-acid models: the joint probability of residues x and y
// (model order A R N D C Q E G H I L K M F P S T W Y V) after t units of one accepted point mutation per
// 100 residues is f_xy(t) = sum_i U[i][x] U[i][y] exp(lambda_i t); lambda_0 = 0 and U[0] holds the
// equilibrium frequencies.
namespace kest {

extern const double DayhoffEigenValues[20];
extern const double DayhoffEigenVectors[20][20];
extern const double JttEigenValues[20];
extern const double JttEigenVectors[20][20];

}  // namespace kest
