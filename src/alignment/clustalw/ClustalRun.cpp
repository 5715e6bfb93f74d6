/*
 * Brings data into and out of an alignment run: text rows become coded rows, the distances in D
 * become a guide tree, and coded rows become text again. SetSequences must come first, as it sets
 * FN and sizes the shared state that the rest relies on. The guide tree is either copied from the
 * caller or built from D.
 */
#include "alignment/clustalw/ClustalRun.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/DistanceMatrix.h"
#include "tree/TreeData.h"
#include "treebuild/TreeComputer.h"

namespace kest {

TClustalRun::TClustalRun(const TClustalWSettings& settings) : FSettings(settings), FXref(ResidueTables()) {}

TClustalRun::~TClustalRun() = default;

bool TClustalRun::SetSequences(const std::vector<std::string>& rows) {
  if (rows.size() < 2) return false;
  FN = static_cast<int32_t>(rows.size());
  if (FSettings.IsNucleotide) {
    bool any = false, bases = true;
    for (char c : rows[0]) {
      if (c == '-') continue;
      any = true;
      if (!std::strchr("ACGTUNacgtun", c)) bases = false;
    }
    // The flag can only be cleared here: a first row with any other letter, or with gaps alone,
    // makes the run a protein one.
    FSettings.IsNucleotide = any && bases;
  }
  Rows.assign(FN, {});
  Lengths.assign(FN, 0);
  for (int32_t i = 0; i < FN; ++i) {
    const std::string& s = rows[i];
    TCodeRow& r = Rows[i];
    r.reserve(s.size() + 2);
    r.push_back(0);
    // A character without a code (its owner never passes one) reads as an input gap.
    for (char c : s) {
      const int32_t code = ResidueCode(c);
      r.push_back(static_cast<uint8_t>(code < 0 ? kInputGap : code));
    }
    r.push_back(kRowEnd);
    Lengths[i] = static_cast<int32_t>(s.size());
  }
  D.assign(FN, std::vector<double>(FN, 0.0));
  Weights.assign(FN, 0);
  return true;
}

bool TClustalRun::SetGuideTree(const TTreeData& tree) {
  if (tree.NoOfOTUs() != FN || FN < 2) return false;
  FTree = std::make_unique<TTreeData>(FN, tree.isBLen(), false, false);
  FTree->Assign(tree);
  return true;
}

void TClustalRun::BuildGuideTree() {
  FTree = std::make_unique<TTreeData>(FN, true, false, false);
  // Two sequences need no joining: the single node splits their distance evenly, 0.4 into 0.2 and
  // 0.2.
  if (FN == 2) {
    FTree->SetNode(0, 0, 1);
    FTree->SetBLen(0, D[0][1] / 2);
    FTree->SetBLen(1, D[0][1] / 2);
    return;
  }
  // Neighbour joining gets its own copy of the distances, freed afterwards.
  PDistanceMatrix m = NewDistMatrix(FN, true);
  for (int32_t i = 0; i < FN; ++i)
    for (int32_t j = 0; j < FN; ++j) m[i][j] = D[i][j];
  MakeNJTree(*FTree, m, false);
  FreeDistMatrix(m, FN);
}

std::vector<std::string> TClustalRun::ResultRows() const {
  std::vector<std::string> out(FN);
  for (int32_t i = 0; i < FN; ++i) {
    std::string& s = out[i];
    s.reserve(Lengths[i]);
    for (int32_t p = 1; p <= Lengths[i]; ++p) {
      const int32_t c = Rows[i][p];
      s.push_back(c > kMaxResidueCode ? '-' : kClustalAlphabet[c]);
    }
  }
  return out;
}

}  // namespace kest
