#pragma once
// Spectral tables of the Dayhoff and JTT amino-acid models for the pairwise distances, built once from the
// published tables: the joint probability of residues x and y (model order A R N D C Q E G H I L K M F P S
// T W Y V) after t units of one accepted point mutation per 100 residues is
// f_xy(t) = sum_i U[i][x] U[i][y] exp(Lambda[i] t); Lambda[0] = 0 and U[0] holds the equilibrium frequencies.
namespace kest {

struct TAminoSpectrum {
  double Lambda[20];
  double U[20][20];
};

const TAminoSpectrum& DayhoffSpectrum();
const TAminoSpectrum& JttSpectrum();

}  // namespace kest
