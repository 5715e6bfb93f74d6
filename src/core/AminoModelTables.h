#pragma once
// The published empirical amino-acid models, shared by the distance and the likelihood code. Residues in the
// order A R N D C Q E G H I L K M F P S T W Y V.
namespace kest {

struct TAminoModelTable {
  // Exchangeabilities, a lower triangle: row i holds the pairs i-0 .. i-(i-1).
  double Exchange[190];
  // Equilibrium frequencies to the digits the source gives; their sum may miss 1 in the last digit.
  double Freq[20];
};

extern const TAminoModelTable DayhoffAminoModel;
extern const TAminoModelTable JttAminoModel;
extern const TAminoModelTable MtRev24AminoModel;
extern const TAminoModelTable CpRevAminoModel;
extern const TAminoModelTable RtRevAminoModel;
extern const TAminoModelTable WagAminoModel;
extern const TAminoModelTable LgAminoModel;

// The exchangeability of residues i and j of a table (i != j).
inline double AminoExchange(const TAminoModelTable& t, int i, int j) {
  if (i < j) {
    const int k = i;
    i = j;
    j = k;
  }
  return t.Exchange[i * (i - 1) / 2 + j];
}

}  // namespace kest
