#pragma once
// Residue codes of the in-process aligner and its integer substitution matrices: stored lower triangles
// expanded into a 32 x 32 working matrix indexed by residue code.
#include <array>
#include <cstdint>
#include <string_view>

namespace kest {

inline constexpr std::string_view kClustalAlphabet = "ABCDEFGHIKLMNPQRSTUVWXYZ-";
inline constexpr int32_t kMaxResidueCode = 23;
inline constexpr int32_t kAlignerGap = 30;  // a gap the aligner inserted
inline constexpr int32_t kInputGap = 31;    // a gap present in the input
inline constexpr uint8_t kRowEnd = 253;
inline constexpr uint8_t kProfileRowEnd = 127;
inline constexpr std::string_view kProteinMatrixOrder = "ABCDEFGHIKLMNPQRSTVWXYZ";
inline constexpr std::string_view kDNAMatrixOrder = "ABCDGHKMNRSTUVWXY";

using TScoreMatrix = std::array<std::array<int32_t, 32>, 32>;
// For each position of a letter order, the residue code of that letter; -1 beyond the order.
using TResidueXref = std::array<int32_t, 32>;

struct TResidueTables {
  TResidueXref Protein;
  TResidueXref DNA;
};
TResidueTables ResidueTables();

// The residue code of a letter (either case); -1 for a character outside the alphabet, 31 for "-".
int32_t ResidueCode(char c);
inline bool IsGapCode(int32_t code) {
  return code == kAlignerGap || code == kInputGap;
}

enum TStoredMatrixId {
  smBlosum30,
  smBlosum40,
  smBlosum45,
  smBlosum62,
  smBlosum80,
  smPam20,
  smPam60,
  smPam120,
  smPam350,
  smGonnet80,
  smGonnet120,
  smGonnet160,
  smGonnet250,
  smGonnet350,
  smIdentity,
  smIUB,
  smClustalDNA
};

// The stored triangle (276 values for protein, 153 for DNA) and the letter order it goes with.
struct TStoredMatrix {
  const int32_t* Values = nullptr;
  bool DNA = false;
};
TStoredMatrix StoredMatrix(TStoredMatrixId id);

// Fills S from the stored matrix at the integer scale and sets the average mismatch score; returns the
// number of diagonal entries plus 1, or -1 when the matrix has no table.
int32_t ScoreMatrix(const TStoredMatrix& stored, const TResidueXref& xref, int32_t scale, bool keepNegative,
                    TScoreMatrix& S, int32_t& averageMismatch);

// The transition pairs A-G, C-T and C-U (both orders) become trunc(T x S[A][A]).
void WeightTransitions(TScoreMatrix& S, double transitionWeight);

}  // namespace kest
