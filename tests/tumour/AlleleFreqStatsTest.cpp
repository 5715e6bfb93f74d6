// Population-genetics statistics and the three reports of the allele-frequency viewer, on files read by the
// program's reader; the figures come from tests/data/tumour/allele/make_fixture.R (pchisq, HWE.chisq).
#include "tumour/AlleleFreqStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "core/KestErrors.h"
#include "data/OtuInfo.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Pops owns the population records and Data.Pops holds plain pointers into them, so the two must
// live and die together. A test switches a population off through Pops[i]->IsUsed, and Data sees
// it in its next calculation without a reload.
struct TLoaded {
  std::vector<std::unique_ptr<TOtuInfo>> Pops;
  TAlleleFreqData Data;
};

std::unique_ptr<TLoaded> Load(const std::string& name) {
  const auto read = ReadAlleleFreqAsking([&](TLexAlleleFreq& r) {
    r.OpenFile(test::DataPath("tumour/allele/" + name).string());
    r.ReadHeader();
    r.ReadData();
  });
  TLexAlleleFreq& lex = *read;
  auto out = std::make_unique<TLoaded>();
  for (int i = 0; i < lex.PopulationCount; ++i) {
    out->Pops.push_back(std::make_unique<TOtuInfo>());
    out->Pops.back()->Name = lex.GetName(i);
    out->Pops.back()->IsUsed = true;
    out->Data.Pops.push_back(out->Pops.back().get());
  }
  out->Data.IsGenotypeData = lex.DataType == snGenotypeFreq;
  out->Data.LocusInfos = lex.TakeLoci();
  out->Data.FreqTable = lex.TakePopulationFrequencies();
  // The genotype flag steers this step and is therefore set before it. Incomplete loci are marked
  // last, once the table has its final form.
  PrepareFrequencyTable(*out->Data.FreqTable, out->Data.IsGenotypeData);
  out->Data.MarkIncompleteLoci();
  return out;
}

// Each line is split at its first '=', so "multi.Hs=x" is stored under "multi.Hs". Lines without
// '=' are skipped, a repeated key keeps its last value, and text that is no number makes std::stod
// throw and fail the test.
std::map<std::string, double> Expected() {
  std::map<std::string, double> values;
  std::istringstream in(test::ReadFileBytes(test::DataPath("tumour/allele/expected.txt")));
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
  }
  return values;
}

std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> v;
  for (int i = 0; i < list.Count(); ++i) v.push_back(list[i]);
  return v;
}

TEST(AlleleFreqStats, GenotypeStatisticsAgreeWithR) {
  auto loaded = Load("geno3.dat");
  const TAlleleFreqData& d = loaded->Data;
  auto ex = Expected();
  const char* loci[] = {"Adh", "Est"};
  for (int l = 0; l < 2; ++l) {
    for (int i = 0; i < 3; ++i) {
      // The reader shows underscores in names as blanks.
      std::string pop = d.Pops[i]->Name;
      // The keys of the expected values use the underscore form: "Pop A" turns back into "Pop_A",
      // which gives keys such as "Est.Pop_A.ho". A key that is absent makes at() throw instead of
      // comparing with zero.
      std::replace(pop.begin(), pop.end(), ' ', '_');
      const std::string key = std::string(loci[l]) + "." + pop + ".";
      const TOneLocusOnePopValues v = d.OneLocusOnePopStats(l, i, true);
      EXPECT_NEAR(v.Ho, ex.at(key + "ho"), 1e-12) << key;
      EXPECT_NEAR(v.He, ex.at(key + "he"), 1e-12) << key;
      // F is checked against the record's own Ho and He. For Est in Pop B, He 0.6413 and Ho 0.5500
      // give 0.0913 / 0.6413, about 0.142.
      EXPECT_NEAR(v.F, (v.He - v.Ho) / v.He, 1e-12) << key;
      // The same P must meet two independently keyed reference values. The tolerance is wider here
      // than for the frequencies, which must agree to 1e-12.
      EXPECT_NEAR(v.P, ex.at(key + "P"), 2e-8) << key;
      EXPECT_NEAR(v.P, ex.at(key + "HWEchisqP"), 2e-8) << key;
    }
    const TOneLocusMultiPopValues m = d.OneLocusMultiPopStats(l);
    const std::string key = std::string(loci[l]) + ".";
    for (const auto& [name, value] : {std::pair{"Ho", m.Ho},
                                      {"Hs", m.Hs},
                                      {"Ht", m.Ht},
                                      {"Fis", m.Fis},
                                      {"Fit", m.Fit},
                                      {"Fst", m.Fst},
                                      {"Dst", m.Dst}})
      EXPECT_NEAR(value, ex.at(key + name), 1e-10) << key << name;
    EXPECT_NEAR(m.MeanN, 40, 1e-12);
  }
  const TMultiLocusValues ml = d.MultiLocusStats();
  EXPECT_NEAR(ml.Hs, ex.at("multi.Hs"), 1e-10);
  EXPECT_NEAR(ml.Ht, ex.at("multi.Ht"), 1e-10);
  EXPECT_NEAR(ml.Dst, ex.at("multi.Dst"), 1e-10);
  EXPECT_NEAR(ml.Gst, ex.at("multi.Gst"), 1e-10);
  EXPECT_NEAR(ml.Dm, ex.at("multi.Dm"), 1e-10);

  // Two of three populations: only the selected ones count.
  loaded->Pops[2]->IsUsed = false;
  // The reference d still points at the same data, so the change of IsUsed takes effect here.
  const TOneLocusMultiPopValues two = d.OneLocusMultiPopStats(0);
  // Mean over the two populations of the summed squared allele frequencies: (0.5 + 0.5703125) / 2
  // = 0.53515625.
  const double a = (0.5 * 0.5 + 0.5 * 0.5 + 0.6875 * 0.6875 + 0.3125 * 0.3125) / 2;
  // With 40 individuals per population and two.Ho = 0.3875, this is 40/39 * (1 - 0.53515625 -
  // 0.3875/80) = 40/39 * 0.46, about 0.4718. The factor 40/39 and the term over 80 are the
  // sample-size correction.
  EXPECT_NEAR(two.Hs, 40.0 / 39 * (1 - a - two.Ho / 80), 1e-12);
  EXPECT_NEAR(two.Ho, 1 - (0.6 + 0.625) / 2, 1e-12);
}

TEST(AlleleFreqStats, IdenticalPopulationsAndArithmeticGuards) {
  auto loaded = Load("freq4.dat");
  TAlleleFreqData& d = loaded->Data;
  EXPECT_EQ(d.ExcludedLoci, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(d.CountUsableLoci(), 3);
  // Every population alike, one chromosome each (no sample-size correction): no differentiation.
  for (int l = 0; l < d.NumLoci(); ++l)
    for (int i = 0; i < d.NumPops(); ++i) {
      // The table is indexed by locus first and population second. NChr is set after the record is
      // copied, because the copy would overwrite it.
      auto& f = *(*d.FreqTable)[l][i];
      f = *(*d.FreqTable)[l][0];
      f.NChr = 1;
    }
  // The marks depend on the table, which has just been rewritten, so they are worked out again
  // before any statistic is asked for.
  d.MarkIncompleteLoci();
  // Exact zeros are expected, not values near zero.
  EXPECT_EQ(d.OneLocusMultiPopStats(0).Fst, 0);
  EXPECT_EQ(d.MultiLocusStats().Gst, 0);
  EXPECT_EQ(d.MultiLocusStats().Dm, 0);

  // A zero allele frequency in the test's divisor, and no sample size: that statistic fails, no other.
  auto geno = Load("geno3.dat");
  // With one allele at frequency 0 its expected genotype counts are 0, and the Hardy-Weinberg
  // chi-square would divide by them. The last argument of OneLocusOnePopStats asks for that test:
  // true raises, false skips it and succeeds.
  auto& g = *(*geno->Data.FreqTable)[0][0];
  g.Freqs = {0.0, 1.0};
  EXPECT_THROW(geno->Data.OneLocusOnePopStats(0, 0, true), EKestError);
  EXPECT_NO_THROW(geno->Data.OneLocusOnePopStats(0, 0, false));
  // A harmonic mean needs the reciprocal of each sample size, so sizes of 0 must raise an error
  // and not yield infinity.
  for (auto& rec : (*geno->Data.FreqTable)[1]) rec->NChr = 0;
  EXPECT_THROW(geno->Data.HarmonicMeanSampleSize(1), EKestError);
}

TEST(AlleleFreqStats, WithinPopulationsReportLayout) {
  auto loaded = Load("freq4.dat");
  TWithinPopChoices c;
  c.AlleleFreqs = c.MeanAlleleFreqs = true;
  c.Ho = c.F = c.HwTest = false;  // not enabled for allele data
  loaded->Pops[2]->IsUsed = false;
  const auto lines = Lines(*WithinPopulationsReport(loaded->Data, c));
  // For L1, he is one minus the summed squares: 1 - 0.25 - 0.25 = 0.5 for Pop 1 and 1 - 0.015625 -
  // 0.765625 = 0.21875 for Pop 2. Avg is the plain mean over the populations in use, (0.5 + 0.125)
  // / 2 = 0.3125. Pop 3 is switched off and has no row.
  const std::vector<std::string> expected = {
      "Locus: L1 NAlleles = 2",
      "Pop   he      A1      A2      ",
      " Pop 1  0.5000   0.500  0.500 ",
      " Pop 2  0.2188   0.125  0.875 ",
      " Avg         0.313 0.688",
      // A locus left out for a missing population is still written.
      "Locus: L2 NAlleles = 3",
      "Pop   he      a       b       c       ",
      " Pop 1  0.6200   0.200  0.300  0.500 ",
      " Pop 2  -1.0000  -1.000 -1.000 -1.000 ",
      " Avg        -0.400-0.350-0.250",
      "Locus: Locus3 NAlleles = 2",
      "Pop   he      x       y       ",
      " Pop 1  0.0000   0.000  1.000 ",
      " Pop 2  0.4800   0.400  0.600 ",
      " Avg         0.200 0.800",
      "Locus: L4 NAlleles = 2",
      "Pop   he      A1      A2      ",
      " Pop 1  0.1800   0.900  0.100 ",
      " Pop 2  0.3200   0.800  0.200 ",
      " Avg         0.850 0.150",
  };
  EXPECT_EQ(lines, expected);

  auto geno = Load("geno3.dat");
  (*geno->Data.FreqTable)[0][0]->Freqs = {0.0, 1.0};
  const auto g = Lines(*WithinPopulationsReport(geno->Data, TWithinPopChoices{}));
  // Genotype data with every statistic; a zero frequency cuts that locus short at Pop A's name.
  ASSERT_EQ(g.size(), 8u);
  // Default choices print these four statistics and no allele columns.
  EXPECT_EQ(g[1], "Pop   ho      he      F       ChiSqrP ");
  EXPECT_EQ(g[2], " Pop A  ");
  EXPECT_EQ(g[3], "Locus: Est NAlleles = 3");
  EXPECT_EQ(g[5], " Pop A  0.6000  0.6587  0.0892  0.6295  ");
  EXPECT_EQ(g[6], " Pop B  0.5500  0.6413  0.1423  0.4998  ");
}

TEST(AlleleFreqStats, AmongPopulationsAndMultiLocusReportLayouts) {
  auto loaded = Load("freq4.dat");
  TAmongPopChoices among;
  among.Ho = among.Fis = among.Fit = false;
  const auto a = Lines(*AmongPopulationsReport(loaded->Data, among));
  // L2 is excluded and has no row. Fst is (Ht - Hs) / Ht, for L1 0.0129 / 0.4310 = 0.0299, and
  // d'st scales the difference by 3/2 for three populations, 0.0129 * 1.5 = 0.0194. In L4 Hs
  // exceeds Ht, and the negative results are printed as they are, not raised to zero.
  const std::vector<std::string> expectedAmong = {
      "Locus  Alleles   Hs     Ht     Fst   d'st Mean N",
      "L1           2 0.4181 0.4310 0.0299 0.0194 17.1",
      "Locus3       2 0.3496 0.3743 0.0661 0.0371 17.1",
      "L4           2 0.3779 0.3748 -0.0081 -0.0045 17.1",
  };
  EXPECT_EQ(a, expectedAmong);

  const auto m = Lines(*MultiLocusReport(loaded->Data, TMultiLocusChoices{}));
  // The results hang together: Dst = 0.37956 - 0.34034 = 0.03922, Gst = Dst / Ht = 0.1033, and Dm
  // = Dst * 3/2 = 0.0588.
  const std::vector<std::string> expectedMulti = {
      "No. of Loci: 3 out of 4",
      "Loci used",
      "1.  L1",
      "2.  L2",
      "3.  Locus3",
      "4.  L4",
      "No. of Pops: 3 out of 3",
      "Populations used",
      "1.  Pop 1",
      "2.  Pop 2",
      "3.  Pop 3",
      "",
      "Results",
      " Hs  : 0.34034",
      " Ht  : 0.37956",
      " Dst : 0.03922",
      " Gst : 0.10332",
      " Dm  : 0.05882",
  };
  EXPECT_EQ(m, expectedMulti);

  TMultiLocusChoices some;
  some.Ht = some.Dst = some.WritePopNames = some.WriteLocusNames = false;
  loaded->Pops[1]->IsUsed = false;
  // Choices left out remove their lines without leaving gaps: two count lines, a blank, the
  // Results heading, then Hs, Gst and Dm make seven.
  const auto s = Lines(*MultiLocusReport(loaded->Data, some));
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[1], "No. of Pops: 2 out of 3");
  EXPECT_EQ(s[4].substr(0, 7), " Hs  : ");
  EXPECT_EQ(s[5].substr(0, 7), " Gst : ");
}

}  // namespace
}  // namespace kest
