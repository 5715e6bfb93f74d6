// Synonymous and nonsynonymous distances against PAML yn00 on a simulated codon set
// (tests/data/protdist/make_codon_fixture.py) and against the site-class rules computed apart in Python,
// the one-tailed Fisher values against R's fisher.test
// (tests/data/protdist/make_fisher_fixture.R), and the limit cases of the methods.
#include "distance/SynNonsynDist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "DistTestSupport.h"
#include "core/GeneticCodeTables.h"
#include "core/SpecialFunctions.h"
#include "data/D_InputSeqData.h"

namespace kest::test {
namespace {

struct TCodonRun {
  TDistPack Pack;
  TDistSeqList Seqs;
  TSynNonsynDist Dist;
  std::unique_ptr<TDistMatrixGuard> D, V;

  TCodonRun(std::initializer_list<TDistType> codes, const std::vector<std::string>& texts) {
    Pack.Clear();
    Pack.AddType(gdSynNonSyn);
    Pack.AddType(gdPairwise);
    for (TDistType c : codes) Pack.AddType(c);
    Pack.InaRValue = 2;
    for (const auto& t : texts) Seqs.push_back(EncodeCodons(t));
    Dist.SetDistPack(&Pack);
    Dist.SetSequences(&Seqs, static_cast<int>(Seqs[0].size()));
    D = std::make_unique<TDistMatrixGuard>(static_cast<int>(Seqs.size()), false);
    V = std::make_unique<TDistMatrixGuard>(static_cast<int>(Seqs.size()), false);
    Dist.D = D->Get();
    Dist.V = V->Get();
  }
  double Run(int i = 1, int j = 0) {
    Dist.ComputeDistances();
    return (*D)[i][j];
  }
};

std::vector<std::string> ReadCodons(const std::string& name) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(DataPath("protdist/" + name + ".fasta").string())) texts.push_back(r.Text);
  return texts;
}

double JukesCantor(double p) {
  return -0.75 * std::log(1 - 4 * p / 3);
}

// yn00's sites of a pair: the synonymous and nonsynonymous neighbours of every codon (changes to stops left
// out) counted a third each over both sequences, then scaled so that the pair holds three sites a codon.
double Yn00SynonymousSites(const std::string& a, const std::string& b) {
  const std::string code = StandardCodeTable();
  const char* bases = "TCAG";
  double syn = 0, non = 0;
  for (const std::string* s : {&a, &b})
    for (std::size_t k = 0; k + 2 < s->size(); k += 3) {
      const std::string c = s->substr(k, 3);
      const auto index = [&](const std::string& x) {
        int v = 0;
        for (char ch : x) v = 4 * v + static_cast<int>(std::strchr(bases, ch) - bases);
        return v;
      };
      for (int p = 0; p < 3; ++p)
        for (int x = 0; x < 4; ++x) {
          if (bases[x] == c[p]) continue;
          std::string m = c;
          m[p] = bases[x];
          if (code[index(m)] == '*') continue;
          (code[index(m)] == code[index(c)] ? syn : non) += 1.0 / 3;
        }
    }
  return syn * (static_cast<double>(a.size())) / (syn + non);
}

TEST(SynNonsynDistPeer, NeiGojoboriDifferencesAgreeWithYn00) {
  // yn00 and this method count the same differences over the same pathways (changes through stop codons
  // left out) but split the sites differently: here every codon position divides its site among its
  // changes that are no stops; yn00 scales the pair's pooled counts. With yn00's sites our differences give
  // its dS and dN to the printed four decimals; with our own sites dS differs by up to 0.011.
  for (const char* set : {"codon4", "codon4plain"}) {
    const auto texts = ReadCodons(set);
    const auto peer = ReadTable(DataPath(std::string("protdist/") + set + "_yn00.txt").string());
    TCodonRun sd({gdNeiGojobori, gdNoOfDiff, gdSynOnly}, texts);
    sd.Run();
    TCodonRun nd({gdNeiGojobori, gdNoOfDiff, gdNonsynOnly}, texts);
    nd.Run();
    TCodonRun ds({gdNeiGojobori, gdJukesCantor, gdSynOnly}, texts);
    ds.Run();
    for (const auto& row : peer) {
      const int i = std::stoi(row[0]), j = std::stoi(row[1]);
      const double S = Yn00SynonymousSites(texts[i], texts[j]);
      const double N = static_cast<double>(texts[i].size()) - S;
      EXPECT_NEAR(JukesCantor((*sd.D)[i][j] / S), std::stod(row[2]), 6e-5) << set << " " << i << " " << j;
      EXPECT_NEAR(JukesCantor((*nd.D)[i][j] / N), std::stod(row[3]), 6e-5) << set << " " << i << " " << j;
      EXPECT_NEAR((*ds.D)[i][j], std::stod(row[2]), 0.012);
    }
  }
}

TEST(SynNonsynDistPeer, DegeneracyMethodsAgreeWithYn00) {
  // Sites of the three classes and the 0-fold and 4-fold distances match yn00 on the whole set. At class 1
  // and 3 positions (two-fold sites whose synonymous change is a transversion, three-fold sites) this
  // method sorts changes by synonymy and yn00 by transition and transversion, so Li-Wu-Luo and
  // Pamilo-Bianchi-Li KS and KA are compared where no pair differs at such a position.
  const auto full = ReadCodons("codon4");
  const auto peer = ReadTable(DataPath("protdist/codon4_yn00.txt").string());
  struct TQuantity {
    std::initializer_list<TDistType> Codes;
    int Column;
    int Column2;  // summed with Column when set
    double Tolerance;
  };
  const TQuantity whole[] = {{{gdLWL, gdNoOf0FoldSites}, 8, -1, 1e-12},
                             {{gdLWL, gdNoOf4FoldSites}, 10, -1, 1e-12},
                             {{gdLWL, gdNonsyn0Fold}, 11, 14, 1.1e-4},
                             {{gdLWL, gdSyn4Fold}, 13, 16, 1.1e-4}};
  for (const auto& q : whole) {
    TCodonRun run(q.Codes, full);
    run.Run();
    for (const auto& row : peer) {
      const int i = std::stoi(row[0]), j = std::stoi(row[1]);
      const double expected = std::stod(row[q.Column]) + (q.Column2 >= 0 ? std::stod(row[q.Column2]) : 0.0);
      EXPECT_NEAR((*run.D)[i][j], expected, q.Tolerance) << q.Column << " " << i << " " << j;
    }
  }
  const auto plain = ReadCodons("codon4plain");
  const auto plainPeer = ReadTable(DataPath("protdist/codon4plain_yn00.txt").string());
  const TQuantity rates[] = {{{gdLWL, gdSynOnly}, 4, -1, 6e-5},
                             {{gdLWL, gdNonsynOnly}, 5, -1, 6e-5},
                             {{gdPBL, gdSynOnly}, 6, -1, 6e-5},
                             {{gdPBL, gdNonsynOnly}, 7, -1, 6e-5}};
  for (const auto& q : rates) {
    TCodonRun run(q.Codes, plain);
    run.Run();
    for (const auto& row : plainPeer) {
      const int i = std::stoi(row[0]), j = std::stoi(row[1]);
      EXPECT_NEAR((*run.D)[i][j], std::stod(row[q.Column]), q.Tolerance) << q.Column << " " << i << " " << j;
    }
  }
}

TEST(SynNonsynDistPeer, DegeneracyMethodsAgreeWithTheSiteClassRulesComputedApart) {
  // The whole set, pairs differing at positions of the special twofold classes included, against
  // tests/data/protdist/make_site_class_fixture.py (columns: LWL KS KA, PBL KS KA, LWL Var KS, Var KA).
  const auto texts = ReadCodons("codon4");
  const auto expected = ReadTable(DataPath("protdist/codon4_site_classes.txt").string());
  ASSERT_EQ(expected.size(), 6u);
  struct TQuantity {
    TDistType Method, Component;
    int Column, VarColumn;  // -1: no variance compared
  };
  const TQuantity quantities[] = {{gdLWL, gdSynOnly, 2, 6},
                                  {gdLWL, gdNonsynOnly, 3, 7},
                                  {gdPBL, gdSynOnly, 4, -1},
                                  {gdPBL, gdNonsynOnly, 5, -1}};
  for (const auto& q : quantities) {
    TCodonRun run({q.Method, q.Component, gdAnalyticalVar}, texts);
    run.Dist.FailOnIncalculable = true;
    ASSERT_TRUE(run.Dist.ComputeDistances());
    for (const auto& row : expected) {
      const int i = std::stoi(row[0]), j = std::stoi(row[1]);
      SCOPED_TRACE(::testing::Message() << q.Column << " pair " << i << "," << j);
      EXPECT_NEAR((*run.D)[i][j], std::stod(row[static_cast<std::size_t>(q.Column)]), 1e-12);
      if (q.VarColumn >= 0)
        EXPECT_NEAR((*run.V)[i][j], std::stod(row[static_cast<std::size_t>(q.VarColumn)]), 1e-14);
    }
  }
}

TEST(SynNonsynDist, ModifiedComeronEqualsPamiloBianchiLiWithoutSpecialClasses) {
  // Codons of Ala, Lys, Glu, Gly, Pro, Thr, Val, Phe, His, Asp and Gln have no position of class 1 or 3;
  // without such sites the two methods split the sites and changes alike.
  const std::string base = "GCTAAAGAAGGTCCTACTGTTTTTCATGATCAAGCCGGAACAGTAAAGGACCCC";
  const std::string alt[2] = {"GCCAAGGAGGGACCAACAGTCTTCCACGACCAGGCTGGGACGGTGAAAGATCCG",
                              "GCAAAAGATGGCCCGACCGTATTTCAGGAACAAACCGGTGCAATAAAGCACCCT"};
  std::vector<std::string> seqs(3);
  for (int k = 0; k < 90; ++k) {
    const std::size_t c = static_cast<std::size_t>(k % 18) * 3;
    seqs[0] += base.substr(c, 3);
    seqs[1] += (k % 4 == 0 ? alt[0] : base).substr(c, 3);
    seqs[2] += (k % 3 == 1 ? alt[1] : base).substr(c, 3);
  }
  for (TDistType component : {gdSynOnly, gdNonsynOnly}) {
    TCodonRun pbl({gdPBL, component, gdAnalyticalVar}, seqs);
    TCodonRun mc({gdModifiedComeron, component, gdAnalyticalVar}, seqs);
    pbl.Run();
    mc.Run();
    EXPECT_GT((*pbl.D)[2][0], 0.0);
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < i; ++j) {
        EXPECT_NEAR((*mc.D)[i][j], (*pbl.D)[i][j], 1e-12);
        EXPECT_NEAR((*mc.V)[i][j], (*pbl.V)[i][j], 1e-12);
      }
  }
}

TEST(SynNonsynDist, PathwaysThroughAStopAreDropped) {
  // TTT (classes 0 0 2) against CGA (1 0 4), beside 20 GCT and 20 AAA in both. Of the six orders of the
  // three changes, the two through TGA are dropped; at the first position (class 1 in CGA) the four left
  // take TTT>CTT twice, TGT>CGT (all replacements) and TTA>CTA (silent), a quarter of the site each. TTT's
  // class 0 takes them all as transitions: Ts0 = 1; CGA's class 1 sorts them: Ts1 = 3/4, Ts3 = 1/4. The
  // transversions at the second position give Tv0 = 2, those at the third Tv2 = Tv4 = 1.
  // Sites: L0 = 81.5, L2 + L3 = 21, L4 = 20.5.
  const std::string filler = [] {
    std::string f;
    for (int k = 0; k < 20; ++k) f += "GCT";
    for (int k = 0; k < 20; ++k) f += "AAA";
    return f;
  }();
  const std::vector<std::string> seqs = {"TTT" + filler, "CGA" + filler};
  struct TK {
    double A, B, K;
  };
  const auto k2p = [](double P, double Q) {
    const double a = 1 / (1 - 2 * P - Q), b = 1 / (1 - 2 * Q);
    return TK{0.5 * std::log(a) - 0.25 * std::log(b), 0.5 * std::log(b),
              0.5 * std::log(a) + 0.25 * std::log(b)};
  };
  const double L0 = 81.5, L2 = 21, L4 = 20.5;
  const TK k0 = k2p(1 / 163.0, 2 / 163.0), k2 = k2p(0.25 / 42, 1.75 / 42), k4 = k2p(0, 1 / 41.0);
  TCodonRun l0({gdLWL, gdNoOf0FoldSites}, seqs);
  EXPECT_DOUBLE_EQ(l0.Run(), L0);
  TCodonRun ks({gdLWL, gdSynOnly}, seqs);
  EXPECT_NEAR(ks.Run(), 3 * (L2 * k2.A + L4 * k4.K) / (L2 + 3 * L4), 1e-12);
  TCodonRun ka({gdLWL, gdNonsynOnly}, seqs);
  EXPECT_NEAR(ka.Run(), 3 * (L2 * k2.B + L0 * k0.K) / (2 * L2 + 3 * L0), 1e-12);
  TCodonRun pbl({gdPBL, gdNonsynOnly}, seqs);
  EXPECT_NEAR(pbl.Run(), k0.A + (L0 * k0.B + L2 * k2.B) / (L0 + L2), 1e-12);
}

TEST(SynNonsynDist, FisherExactValuesAgreeWithR) {
  for (const auto& row : ReadTable(DataPath("protdist/fisher_one_tailed.txt").string())) {
    const double p =
        FisherExactTest(std::stoi(row[0]), std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3]));
    EXPECT_LT(RelativeDifference(p, std::stod(row[4])), 1e-9) << row[0] << " " << row[1];
  }
}

TEST(SynNonsynDist, ExactAndZTestsOfSelection) {
  // Mostly replacements: pS <= pN, so the one-tailed probability is computed from the rounded counts.
  const std::vector<std::string> seqs = {"ATGGCTAAACTTGAAGGTCCTTTTAGAGCTGCTGCTGCT",
                                         "AAGGATATACCTGCAGATCATTCTACAGCCGCTGCTGCT"};
  TCodonRun sites({gdNeiGojobori, gdNoOfSynSites}, seqs);
  const double S = sites.Run();
  TCodonRun nsites({gdNeiGojobori, gdNoOfNonsynSites}, seqs);
  const double N = nsites.Run();
  TCodonRun sd({gdNeiGojobori, gdNoOfDiff, gdSynOnly}, seqs);
  const double Sd = sd.Run();
  TCodonRun nd({gdNeiGojobori, gdNoOfDiff, gdNonsynOnly}, seqs);
  const double Nd = nd.Run();
  ASSERT_LE(Sd / S, Nd / N);
  TCodonRun exact({gdNeiGojobori, gdPropDist, gdSynOnly, gdExactTest}, seqs);
  const double expected = FisherExactTest(
      static_cast<int32_t>(std::ceil(Sd)), static_cast<int32_t>(std::ceil(S)),
      static_cast<int32_t>(std::floor(Nd)), static_cast<int32_t>(std::floor(N + S - std::ceil(S))));
  EXPECT_DOUBLE_EQ(exact.Run(), expected);
  EXPECT_LT(expected, 1.0);
  // The other direction is not tested: probability 1.
  const auto texts = ReadCodons("codon4");
  TCodonRun other({gdNeiGojobori, gdPropDist, gdSynOnly, gdExactTest}, texts);
  EXPECT_EQ(other.Run(), 1.0);
  // Z test of positive selection: dN − dS with the sum of the two variances.
  TCodonRun z({gdNeiGojobori, gdJukesCantor, gdPosSelTest, gdZSelectionTest, gdAnalyticalVar}, texts);
  TCodonRun dS({gdNeiGojobori, gdJukesCantor, gdSynOnly, gdAnalyticalVar}, texts);
  TCodonRun dN({gdNeiGojobori, gdJukesCantor, gdNonsynOnly, gdAnalyticalVar}, texts);
  EXPECT_NEAR(z.Run(2, 1), dN.Run(2, 1) - dS.Run(2, 1), 1e-12);
  EXPECT_NEAR((*z.V)[2][1], (*dN.V)[2][1] + (*dS.V)[2][1], 1e-12);
  // The Jukes-Cantor variance of one part.
  TCodonRun ps({gdNeiGojobori, gdPropDist, gdSynOnly}, texts);
  TCodonRun ss({gdNeiGojobori, gdNoOfSynSites}, texts);
  const double p = ps.Run(2, 1), L = ss.Run(2, 1);
  EXPECT_NEAR((*dS.V)[2][1], p * (1 - p) / ((1 - 4 * p / 3) * (1 - 4 * p / 3) * L), 1e-12);
}

// Site counts are sums of sixths and difference counts averages over two to six pathways, in floating point:
// the whole total of 3 sites a codon must round as the whole number it is, or the exact test loses a
// nonsynonymous site on most pairs. The pairs' whole tables and their probabilities from scipy:
// tests/data/protdist/make_fisher_whole_counts.py.
TEST(SynNonsynDist, ExactTestRoundsWholeCountsAsWhole) {
  const char* bases = "TCAG";
  std::vector<std::string> sense;
  for (int i = 0; i < 64; ++i) {
    const std::string c{bases[i / 16], bases[i / 4 % 4], bases[i % 4]};
    if (c != "TAA" && c != "TAG" && c != "TGA") sense.push_back(c);
  }
  std::mt19937 rng(126);
  std::uniform_int_distribution<size_t> pick(0, sense.size() - 1);
  std::uniform_real_distribution<double> coin(0, 1);
  const int codons = 300;
  std::string root;
  for (int k = 0; k < codons; ++k) root += sense[pick(rng)];
  std::vector<std::string> seqs;
  for (int t = 0; t < 12; ++t) {
    std::string s = root;
    for (int k = 0; k < codons; ++k)
      if (coin(rng) < 0.3) s.replace(3 * k, 3, sense[pick(rng)]);
    seqs.push_back(s);
  }
  TCodonRun sites({gdNeiGojobori, gdNoOfSynSites}, seqs), nsites({gdNeiGojobori, gdNoOfNonsynSites}, seqs);
  TCodonRun sd({gdNeiGojobori, gdNoOfDiff, gdSynOnly}, seqs),
      nd({gdNeiGojobori, gdNoOfDiff, gdNonsynOnly}, seqs);
  TCodonRun exact({gdNeiGojobori, gdPropDist, gdSynOnly, gdExactTest}, seqs);
  for (TCodonRun* r : {&sites, &nsites, &sd, &nd, &exact}) r->Run();
  const auto exactly = [](double v) { return std::round(v * 60) / 60; };
  std::map<std::pair<int, int>, std::vector<std::string>> peer;
  for (const auto& row : ReadTable(DataPath("protdist/fisher_whole_counts.txt").string()))
    peer[{std::stoi(row[0]), std::stoi(row[1])}] = row;
  int offTotals = 0, tested = 0;
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < i; ++j) {
      const double S = (*sites.D)[i][j], N = (*nsites.D)[i][j], Sd = (*sd.D)[i][j], Nd = (*nd.D)[i][j];
      const int32_t wholeS = static_cast<int32_t>(std::ceil(exactly(S)));
      // What plain rounding of the floating sums gives for the nonsynonymous sites.
      if (std::floor(N + S - std::ceil(S)) != 3 * codons - wholeS) ++offTotals;
      if (Sd / S > Nd / N) continue;
      ++tested;
      const int32_t x1 = static_cast<int32_t>(std::ceil(exactly(Sd)));
      const int32_t x2 = static_cast<int32_t>(std::floor(exactly(Nd)));
      const auto row = peer.find({i, j});
      ASSERT_NE(row, peer.end()) << i << "," << j;
      EXPECT_EQ(row->second[2] + " " + row->second[3] + " " + row->second[4] + " " + row->second[5],
                std::to_string(x1) + " " + std::to_string(wholeS) + " " + std::to_string(x2) + " " +
                    std::to_string(3 * codons - wholeS));
      EXPECT_LT(RelativeDifference((*exact.D)[i][j], std::stod(row->second[6])), 1e-9) << i << "," << j;
    }
  EXPECT_GT(offTotals, 0) << "no pair whose floating total is off: the fixture shows nothing";
  EXPECT_GT(tested, 10);
}

TEST(SynNonsynDist, LimitCases) {
  const std::vector<std::string> same = {"ATGGCTAAACTTGAAGGTCCTTTTAGAATA", "ATGGCTAAACTTGAAGGTCCTTTTAGAATA"};
  const std::initializer_list<TDistType> zeroCases[] = {{gdNeiGojobori, gdJukesCantor, gdSynOnly},
                                                        {gdNeiGojobori, gdJukesCantor, gdNonsynOnly},
                                                        {gdIna, gdKimura2para, gdSynOnly},
                                                        {gdLWL, gdSynOnly},
                                                        {gdPBL, gdNonsynOnly},
                                                        {gdModifiedComeron, gdSynOnly}};
  for (const auto& codes : zeroCases) {
    TCodonRun run(codes, same);
    run.Pack.InaRValue = 2;
    EXPECT_EQ(run.Run(), 0.0);
  }
  {
    // Identical sequences: 0 <= 0, so the exact test is computed.
    TCodonRun run({gdNeiGojobori, gdPropDist, gdSynOnly, gdExactTest}, same);
    TCodonRun s({gdNeiGojobori, gdNoOfSynSites}, same);
    const double S = s.Run();
    EXPECT_DOUBLE_EQ(run.Run(), FisherExactTest(0, static_cast<int32_t>(std::ceil(S)), 0,
                                                static_cast<int32_t>(std::floor(30 - std::ceil(S)))));
  }
  const auto fails = [](std::initializer_list<TDistType> codes, const std::vector<std::string>& seqs,
                        int code, const char* message) {
    TCodonRun run(codes, seqs);
    try {
      run.Run();
      ADD_FAILURE() << message;
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode, code);
      EXPECT_STREQ(e.what(), message);
    }
    run.Dist.FailOnIncalculable = false;
    EXPECT_EQ(run.Run(), InvalidDistValue);
  };
  fails({gdNeiGojobori, gdJukesCantor, gdSynOnly}, {"---ATG", "TTT---"}, DistErrTooFewSites,
        "Less than 1 total synonymous sites");
  // Every Leu codon changes at its four-fold position: pS = 1.
  fails({gdNeiGojobori, gdJukesCantor, gdSynOnly}, {"CTTCTTCTT", "CTCCTCCTC"}, DistErrJukesCantor,
        "Jukes-Cantor (1969) correction failed.");
  fails({gdIna, gdKimura2para, gdSynOnly}, {"CTTCTTCTT", "CTCCTCCTC"}, DistErrKimura,
        "Kimura 2-parameter (1980) correction failed.");
  {
    // R = 0.5 builds the tables for a transition weight of 1; with no stop codon in the data the modified
    // method then counts as the original one.
    const auto texts = ReadCodons("codon4");
    TCodonRun ina({gdIna, gdPropDist, gdSynOnly}, texts);
    ina.Pack.InaRValue = 0.5;
    TCodonRun ng({gdNeiGojobori, gdPropDist, gdSynOnly}, texts);
    EXPECT_NEAR(ina.Run(3, 1), ng.Run(3, 1), 1e-12);
    EXPECT_EQ(ina.Dist.CodonInfo()->TransitionWeight, 1.0);
    ina.Run(3, 1);
    EXPECT_EQ(ina.Dist.CodonInfo()->TransitionWeight, 1.0);
    TCodonRun k2({gdIna, gdKimura2para, gdSynOnly}, texts);
    k2.Pack.InaRValue = 2;
    TCodonRun jc({gdIna, gdJukesCantor, gdSynOnly}, texts);
    jc.Pack.InaRValue = 2;
    EXPECT_GT(k2.Run(3, 1), jc.Run(3, 1));
    EXPECT_EQ(k2.Dist.CodonInfo()->TransitionWeight, 4.0);
  }
  EXPECT_THROW(TSynNonsynDist().SetCodeTable("FFLL"), EKestError);
  {
    // Without an installed code the active data set's stands in: under the vertebrate mitochondrial code
    // AGA is a stop, so an AGA codon no longer counts as a site.
    TD_InputSeqData data;
    std::string mito = StandardCodeTable();
    mito[static_cast<std::size_t>(TCodons::EncodeCodon('A', 'G', 'A'))] = '*';
    data.CodeTable = mito;
    TD_InputSeqData* previous = SetD_InputSeqData(&data);
    TCodonRun run({gdNeiGojobori, gdNoOfSynSites}, {"AGAGCT", "AGAGCC"});
    const double sites = run.Run();
    SetD_InputSeqData(previous);
    TCodonRun standard({gdNeiGojobori, gdNoOfSynSites}, {"AGAGCT", "AGAGCC"});
    EXPECT_LT(sites, standard.Run());
    EXPECT_EQ(run.Dist.CodonInfo()->GetAminoAcid(TCodons::EncodeCodon('A', 'G', 'A')), '*');
  }
  TCodonRun noRatio({gdIna, gdPropDist, gdSynOnly}, same);
  noRatio.Pack.InaRValue = -1;
  EXPECT_THROW(noRatio.Run(), EDistComputationError);
}

}  // namespace
}  // namespace kest::test
