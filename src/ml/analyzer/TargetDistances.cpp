// Distances of one target sequence to reference sequences, pair by pair on the sites each pair shares.
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "core/DistanceMatrix.h"
#include "core/SequenceCharCodes.h"
#include "data/D_Sequences.h"
#include "distance/AminoDist.h"
#include "distance/DistSequences.h"
#include "distance/NucDist.h"
#include "ml/analyzer/MLTreeAnalyzer.h"

namespace kest {

// Computes one distance per consecutive pair of a sequence list and can then put a target's
// distances in front of an existing matrix. ComputeTargetDistances has MakeSeqPairBits cut and
// encode each pair, then runs one distance computer on it through a reused two-by-two matrix.
// AddTargetToDistMatrix takes such a distance vector separately.
std::array<std::string, 2> MakeSeqPairBits(const TSequence& Seq1, const TSequence& Seq2, int32_t Flags,
                                           int32_t& NoOfSites, bool Amino) {
  const std::string& a = Seq1.GetSeqData();
  const std::string& b = Seq2.GetSeqData();
  std::string keptA, keptB;
  if (Flags & (8 | 16)) {
    // A position rejected in either sequence is dropped from both, which keeps the strings
    // aligned; the tail of a longer sequence is ignored.
    const size_t m = std::min(a.size(), b.size());
    for (size_t i = 0; i < m; ++i)
      if (IsPlainBaseLetter(a[i]) && IsPlainBaseLetter(b[i])) {
        keptA += a[i];
        keptB += b[i];
      }
  } else {
    keptA = a;
    keptB = b;
  }
  NoOfSites = static_cast<int32_t>(keptA.size());
  // The distance computers read their own state codes.
  if (Amino) return {EncodeAminoAcids(keptA), EncodeAminoAcids(keptB)};
  return {EncodeNucleotides(keptA), EncodeNucleotides(keptB)};
}

void ComputeTargetDistances(const TSequenceList& Pairs, TAnalysisInfo& Info, std::vector<double>& Distances) {
  // Sequences 2k and 2k + 1 give distance k. A last sequence without a partner is skipped: five
  // sequences give two distances.
  Distances.assign(static_cast<size_t>(Pairs.Count() / 2), 0.0);
  if (!Info.MyDistPack) throw EKestError("The distances of a target need the distance options");
  TDistMatrixGuard work(2, false);
  std::unique_ptr<TSeqDistBase> computer;
  // Nucleotide options win when both kinds are present.
  const bool amino = !Info.MyDistPack->DoesContain(gdOneNuc) && Info.MyDistPack->DoesContain(gdAmino);
  if (Info.MyDistPack->DoesContain(gdOneNuc))
    computer = std::make_unique<TNucDist>();
  else if (amino)
    computer = std::make_unique<TAminoDist>();
  else
    throw EKestError("The distances of a target need nucleotide or amino-acid options");
  computer->SetDistPack(Info.MyDistPack.get());
  // The computer writes into work, so each result must be read from [1][0] before the next pair.
  computer->D = work.Get();
  TDistSeqList pair;
  for (int32_t k = 0; 2 * k + 1 < Pairs.Count(); ++k) {
    int32_t sites = 0;
    const auto bits = MakeSeqPairBits(*Pairs.GetItems(2 * k), *Pairs.GetItems(2 * k + 1),
                                      static_cast<int32_t>(Info.MySubsetOpt), sites, amino);
    pair.assign(bits.begin(), bits.end());
    computer->SetSequences(&pair, sites);
    computer->ComputeDistances();
    Distances[static_cast<size_t>(k)] = work[1][0];
  }
}

// The target becomes index 0 and old index i becomes i + 1. With Target {0.1, 0.3} and D[1][0] =
// 0.2, the result has [1][0] = 0.1, [2][0] = 0.3 and [2][1] = 0.2. D must have both triangles
// filled for at least Target.size() rows.
std::unique_ptr<TDistMatrixGuard> AddTargetToDistMatrix(PDistanceMatrix D,
                                                        const std::vector<double>& Target) {
  const int n = static_cast<int>(Target.size());
  auto m = std::make_unique<TDistMatrixGuard>(n + 1, true);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) (*m)[i][j] = 0;
  for (int i = 0; i < n; ++i) {
    (*m)[i + 1][0] = (*m)[0][i + 1] = Target[static_cast<size_t>(i)];
    for (int j = 0; j < n; ++j) (*m)[i + 1][j + 1] = D[i][j];
  }
  return m;
}

}  // namespace kest
