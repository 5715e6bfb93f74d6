#pragma once
// Fixtures of the likelihood-tree tests: PHYLIP alignments and Newick trees from tests/data/ml, and trees
// built from Newick text over given taxon names.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ml/MLSeqData.h"
#include "ml/models/GammaRateVariationModel.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest::test {

// Equal rates among 20 amino acids (the Poisson model), for the protein paths of the likelihood tree.
class TPoissonTestModel : public TGammaRateVariationModel {
 public:
  TPoissonTestModel(bool useInvar, Extended gamma, int32_t rates)
      : TGammaRateVariationModel(useInvar, gamma, rates) {
    NoOfStates = 20;
    SeqDataType = 1;
    Freq.assign(20, 0.05);
  }
  void ComputeProbOfChange(TExtMatrix& P, Extended d) override {
    const Extended e = std::exp(-20.0 * d / 19.0);
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) P[i][j] = i == j ? 0.05 + 0.95 * e : 0.05 - 0.05 * e;
  }
  void ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) override { ComputeProbOfChange(P, d); }
};

// Named apart from the parsimony tests' reader, which returns another type: one program may include both.
inline TMLSeqData ReadMLPhylip(const std::string& file) {
  std::ifstream in(DataPath("ml/" + file));
  if (!in) throw std::runtime_error("missing fixture " + file);
  int n = 0, m = 0;
  in >> n >> m;
  TMLSeqData data;
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    data.Names.Add(name);
    data.Seqs.Add(seq);
  }
  data.Check();
  return data;
}

inline std::unique_ptr<TTreeData> TreeFromNewick(const std::string& newick, const TStringList& names) {
  TTreeList list;
  if (!ImportNewickAsking(list, newick, &names) || list.Count() != 1)
    throw std::runtime_error("unreadable tree " + newick);
  return list[0].Clone();
}

inline std::string ReadNewick(const std::string& file) {
  std::ifstream in(DataPath("ml/" + file));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// sim12 Copies times over (twice unless said) with one site in five redrawn: many more patterns than the
// fixtures (several blocks of patterns, nodes large enough to be split over a pool).
inline TMLSeqData ManyPatterns(int Copies = 2) {
  TMLSeqData data = ReadMLPhylip("sim12.phy");
  std::mt19937_64 rng(34);
  TMLSeqData out;
  for (int i = 0; i < data.NoOfSeqs(); ++i) {
    std::string seq;
    for (int copy = 0; copy < Copies; ++copy)
      for (char c : data.Seqs[i]) seq += rng() % 5 == 0 ? "ACGT"[rng() % 4] : c;
    out.Names.Add(data.Names[i]);
    out.Seqs.Add(seq);
  }
  return out;
}

// A run that keeps every percent it reports, for the tests that its gauge never runs back.
template <class Thread>
struct TGaugeRecording : Thread {
  using Thread::Thread;
  std::vector<int32_t> Seen;
  void DoOnProgress() override { Seen.push_back(this->ProgressPercent); }
};

}  // namespace kest::test
