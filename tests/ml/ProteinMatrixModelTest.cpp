// The empirical protein models: probabilities and rate matrices of all eight, their stored frequencies, +F
// frequencies from the data, names, copies and the model block.
#include "ml/models/ProteinMatrixModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "ml/models/ModelInfo.h"

namespace kest {
namespace {

// Builds one fresh instance of each of the eight classes, passing the same invariant, +F and
// rate-category settings to every constructor. The caller owns the models; the loops below tell
// them apart by GetName, so the order here carries no meaning.
std::vector<std::unique_ptr<TProteinMatrixModel>> AllModels(bool invar, bool freq, int rates) {
  std::vector<std::unique_ptr<TProteinMatrixModel>> m;
  m.push_back(std::make_unique<TDayhoffModel>(invar, 0, freq, rates));
  m.push_back(std::make_unique<TJTTModel>(invar, 0, freq, rates));
  m.push_back(std::make_unique<TmtREV24Model>(invar, 0, freq, rates));
  m.push_back(std::make_unique<TcpREVModel>(invar, 0, freq, rates));
  m.push_back(std::make_unique<TrtREVModel>(invar, 0, freq, rates));
  m.push_back(std::make_unique<TWAGModel>(invar, 0, freq, rates));
  m.push_back(std::make_unique<TLGModel>(invar, 0, freq, rates));
  m.push_back(std::make_unique<TPoissonModel>(invar, 0, freq, rates));
  return m;
}

// Checks each model from two sides: first the rate matrix by itself, then the probabilities at
// time zero, at moderate, very short and very long times, where theory fixes what they must be.
TEST(ProteinMatrixModel, ProbabilitiesAndRateMatricesOfEveryModel) {
  for (auto& m : AllModels(false, false, 1)) {
    const std::string name = m->GetName();
    TExtMatrix Q(20), P(20);
    m->GetRateMatrix(Q);
    // Accumulates minus the frequency-weighted diagonal, the expected number of changes per unit
    // of time. A mean of 1 makes d a count of substitutions per site; for Poisson it is 20 *
    // (1/20) * 1 = 1.
    Extended mean = 0;
    for (int i = 0; i < 20; ++i) {
      Extended row = 0;
      for (int j = 0; j < 20; ++j) row += Q[i][j];
      EXPECT_NEAR(row, 0, 1e-14) << name;
      mean -= m->Freq[static_cast<size_t>(i)] * Q[i][i];
      // Reversible at the model's frequencies.
      for (int j = 0; j < i; ++j)
        EXPECT_NEAR(m->Freq[static_cast<size_t>(i)] * Q[i][j], m->Freq[static_cast<size_t>(j)] * Q[j][i],
                    1e-15)
            << name;
    }
    EXPECT_NEAR(mean, 1.0, 1e-14) << name;

    m->ComputeProbOfChange(P, 0);
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) EXPECT_NEAR(P[i][j], i == j ? 1 : 0, 1e-12) << name;
    for (Extended d : {0.1, 1.3}) {
      m->ComputeProbOfChange(P, d);
      for (int i = 0; i < 20; ++i) {
        Extended row = 0;
        for (int j = 0; j < 20; ++j) {
          // No tolerance here: even a tiny negative rounding residue for a rare exchange at d =
          // 0.1 fails.
          EXPECT_GE(P[i][j], 0) << name;
          row += P[i][j];
        }
        EXPECT_NEAR(row, 1.0, 2e-15) << name << " d " << d;
      }
    }
    // Short times: P ~ I + Q d.
    m->ComputeProbOfChange(P, 1e-6);
    // The dropped second-order term is half of Q squared times 1e-12, which the bound of 1e-10
    // leaves room for. The diagonal is left out because it is near 1, not near Q d.
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j)
        if (i != j) EXPECT_NEAR(P[i][j], Q[i][j] * 1e-6, 1e-10) << name;
    // After so long a time the starting residue no longer matters: every row must equal the
    // equilibrium frequencies, hence the comparison with Freq[j] alone.
    m->ComputeProbOfChange(P, 300);
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) EXPECT_NEAR(P[i][j], m->Freq[static_cast<size_t>(j)], 1e-9) << name;
  }
}

TEST(ProteinMatrixModel, StoredFrequenciesAreUsedAsProportions) {
  // The published frequencies to six decimals (Dayhoff's and JTT's sum to 1.000001): the models use them
  // normalised to a sum of 1.
  TDayhoffModel dayhoff(false, 0, false, 1);
  // Dividing by 1.000001 shifts this value by about 8.7e-8, far more than the tolerance, so using
  // the raw figure would fail.
  EXPECT_NEAR(dayhoff.ModelFreq[0], 0.087127 / 1.000001, 1e-15);
  EXPECT_NEAR(dayhoff.ModelFreq[19], 0.064718 / 1.000001, 1e-15);
  TJTTModel jtt(false, 0, false, 1);
  EXPECT_NEAR(jtt.ModelFreq[0], 0.076748 / 1.000001, 1e-15);
  for (auto& m : AllModels(false, false, 1)) {
    Extended sum = 0;
    for (Extended f : m->ModelFreq) sum += f;
    EXPECT_NEAR(sum, 1.0, 1e-15) << m->GetName();
    // Without +F the working frequencies equal the stored ones straight from the constructor,
    // before any sequences are seen.
    EXPECT_EQ(m->Freq[3], m->ModelFreq[3]);
  }
  TPoissonModel poisson(false, 0, false, 1);
  TExtMatrix Q(20);
  poisson.GetRateMatrix(Q);
  TModelInfo info;
  poisson.GetInfo(&info);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      // With equal exchange rates, each of the 19 other residues gets 1/19, so a row leaves its
      // state at a total rate of 1.
      EXPECT_NEAR(Q[i][j], i == j ? -1.0 : 1.0 / 19, 1e-14);
      // The rate is narrowed to double before the exact comparison, since Extended may carry more
      // digits.
      EXPECT_EQ(info.Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)], static_cast<double>(Q[i][j]));
    }
}

TEST(ProteinMatrixModel, DataFrequenciesForPlusF) {
  TStringList seqs;
  // No W anywhere; lower case counts; X, B, Z, gaps and ? never; the last site has weight 0.
  seqs.Add("ARNDCQEGHILKMFPSTYVa");
  seqs.Add("arndcqeghilkmfpstyvA");
  seqs.Add("XBZ-?QEGHILKMFPSTYVA");
  // Weights are indexed from 1, so 20 sites need 21 entries and entry 0 is unused. The zero for
  // site 20 drops the closing A of all three sequences; counting it would give A five residues
  // instead of two.
  std::vector<int32_t> weights(21, 1);
  weights[20] = 0;
  TWAGModel wag(false, 0, true, 1), plain(false, 0, false, 1);
  // The model keeps a pointer to the table, so the vector must outlive it, and the table must be
  // set before InitParamsFromSeqs does the counting.
  wag.SetBootTable(&weights);
  plain.SetBootTable(&weights);
  wag.InitParamsFromSeqs(seqs);
  plain.InitParamsFromSeqs(seqs);
  Extended sum = 0;
  for (Extended f : wag.Freq) sum += f;
  EXPECT_NEAR(sum, 1.0, 1e-15);
  // 52 residues counted: W gets 1/52 before the rescaling, A (index 0) 2/52.
  const Extended scale = 1 + 1.0 / 52;
  // The counted residues are 19 + 19 + 14 = 52. W's substitute share lifts the sum to 53/52, so
  // after rescaling W has 1/53, A 2/53 and Q 3/53.
  EXPECT_NEAR(wag.Freq[17], 1.0 / 52 / scale, 1e-15);
  EXPECT_NEAR(wag.Freq[0], 2.0 / 52 / scale, 1e-15);
  EXPECT_NEAR(wag.Freq[5], 3.0 / 52 / scale, 1e-15);
  // The same data and weights leave a model without +F at its stored frequencies.
  EXPECT_EQ(plain.Freq[0], plain.ModelFreq[0]);

  // Sites below the coverage cut-off still count: the frequencies stay proportions.
  TStringList sparse;
  sparse.Add("ARNDCQEGHILKMFPSTWYVAAAA");
  sparse.Add("ARNDCQEGHILKMFPSTWYV----");
  sparse.Add("ARNDCQEGHILKMFPSTWYV----");
  TLGModel lg(false, 0, true, 1);
  lg.InitParamsFromSeqs(sparse);
  // Guards the premise: the last four sites are covered by one sequence, so they fall below the
  // cut-off only if it exceeds 1. Their residues still count, giving 24 + 20 + 20 = 64 in total,
  // of which A has 5 + 1 + 1 = 7.
  ASSERT_GT(lg.SiteCoverage, 1);
  sum = 0;
  for (Extended f : lg.Freq) sum += f;
  EXPECT_NEAR(sum, 1.0, 1e-15);
  EXPECT_NEAR(lg.Freq[0], 7.0 / 64, 1e-15);
}

TEST(ProteinMatrixModel, Names) {
  TWAGModel wag(true, 0, true, 4);
  TModelInfo info;
  wag.GetInfo(&info);
  EXPECT_EQ(info.ModelName, "WAG+G+I+F");
  EXPECT_EQ(info.FullName, "Whelan-Goldman (2001) WAG model (+Gamma +Invar +Freq)");
  EXPECT_EQ(info.DataType, "Protein");
  EXPECT_EQ(wag.GetFullName(), "WAG + G + I +F");
  TLGModel lg(false, 0, false, 4);
  // The info object is reused on purpose: GetInfo has to replace the earlier names, or parts of
  // the WAG ones would show up here.
  lg.GetInfo(&info);
  EXPECT_EQ(info.ModelName, "LG+G");
  EXPECT_EQ(info.FullName, "Le-Gascuel (2008) LG model (+G)");
  TModelInfo fresh;
  TDayhoffModel dayhoff(false, 0, false, 1);
  dayhoff.GetInfo(&fresh);
  EXPECT_EQ(fresh.ModelName, "Dayhoff");
  EXPECT_EQ(fresh.FullName, "Dayhoff (1978) model");
  struct TRow {
    bool gamma, invar;
    const char* name;
  };
  for (TRow r : {TRow{true, false, "JTT+G+F"}, TRow{false, true, "JTT+I+F"}, TRow{false, false, "JTT+F"}}) {
    // Gamma has no flag of its own in the constructor: four rate categories give the +G suffix,
    // and one category gives none.
    TJTTModel jtt(r.invar, 0, true, r.gamma ? 4 : 1);
    jtt.GetInfo(&info);
    EXPECT_EQ(info.ModelName, r.name);
  }
}

TEST(ProteinMatrixModel, CopyAndModelBlock) {
  TStringList seqs;
  seqs.Add("ARNDCQEGHILKMFPSTWYVAAAARRR");
  seqs.Add("ARNDCQEGHILKMFPSTWYVAAARRRR");
  TrtREVModel source(true, 0, true, 4);
  source.InitParamsFromSeqs(seqs);
  // Built with the opposite settings from the source, so whatever agrees afterwards must have come
  // through Assign. The reader below starts the same way.
  TrtREVModel copy(false, 0, false, 1);
  copy.Assign(source);
  std::stringstream block;
  source.WriteToFile(block);
  block.seekg(0);
  TrtREVModel read(false, 0, false, 1);
  ASSERT_TRUE(read.ReadFromFile(block, true));
  EXPECT_TRUE(read.UseFreq);
  EXPECT_EQ(read.ModelFreq, source.ModelFreq);
  TExtMatrix P(20), Q(20), R(20);
  source.ComputeProbOfChange(P, 0.4);
  copy.ComputeProbOfChange(Q, 0.4);
  read.ComputeProbOfChange(R, 0.4);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      // The assigned copy must reproduce the source bit for bit, while the model read back from
      // the block may differ by rounding.
      EXPECT_EQ(P[i][j], Q[i][j]);
      EXPECT_NEAR(P[i][j], R[i][j], 1e-15);
    }
  const std::string bytes = block.str();
  // Drops the last five bytes of a valid block. The reader must report the shortage by returning
  // false; what the model holds after that is not checked.
  std::stringstream cut(bytes.substr(0, bytes.size() - 5));
  EXPECT_FALSE(read.ReadFromFile(cut, true));
}

}  // namespace
}  // namespace kest
