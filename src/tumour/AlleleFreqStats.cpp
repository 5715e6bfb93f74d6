/*
 * Turns frequencies per locus and population into diversity and differentiation statistics and
 * lays them out as text lines. PrepareFrequencyTable comes first, since the statistics read Freqs
 * and IsMissing as it leaves them. MarkIncompleteLoci follows, and again after each change of
 * selection, because IsUsableLocus relies on its ExcludedLoci. In the one-locus results a value
 * that was not computed stays at -1. A zero divisor raises EKestError, which the two per-locus
 * reports catch locus by locus, while the multi-locus report lets it through to its caller.
 */
#include "tumour/AlleleFreqStats.h"

#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/SpecialFunctions.h"
#include "core/TextRoutines.h"
#include "data/OtuInfo.h"

namespace kest {

namespace {

// Floating division does not trap: the guards the reports rely on are raised here.
double Divide(double a, double b) {
  if (b == 0) throw EKestError("Division by zero");
  return a / b;
}

// Only the lower triangle is read, so the indices may come in either order: alleles 1 and 3 are
// found at [3][1] both ways.
double Genotype(const TLocusPopFreqInfo& f, int32_t j, int32_t l) {
  return j >= l ? f.GenotypeFreqs[j][l] : f.GenotypeFreqs[l][j];
}

std::string W(double v, int width, int decimals) {
  return FloatToStrWidth(v, width, decimals);
}

}  // namespace

void PrepareFrequencyTable(TPopulationFrequencies& table, bool genotypeData) {
  for (auto& locus : table)
    for (auto& rec : locus) {
      TLocusPopFreqInfo& f = *rec;
      bool missing = false;
      // Frequencies are derived only when their number does not match the allele count, so a table
      // that has been prepared once is not summed again.
      if (genotypeData && !f.GenotypeFreqs.empty() && static_cast<int32_t>(f.Freqs.size()) != f.NoOfAlleles) {
        f.Freqs.assign(static_cast<std::size_t>(f.NoOfAlleles), 0.0);
        for (int32_t j = 0; j < f.NoOfAlleles; ++j)
          for (int32_t l = 0; l < f.NoOfAlleles; ++l) {
            const double g = Genotype(f, j, l);
            if (g < 0) missing = true;
            // A heterozygote gives half its share to each of its two alleles. Genotypes AA 0.5, Aa
            // 0.3 and aa 0.2 yield 0.5 + 0.15 = 0.65 for A and 0.35 for a.
            f.Freqs[j] += j == l ? g : g / 2;
          }
      }
      for (double p : f.Freqs)
        if (p < 0) missing = true;
      if (missing) {
        f.IsMissing = true;
        // One missing genotype spoils the sums, so all of them are overwritten with -1 lest a
        // partial sum pass for a frequency.
        if (genotypeData) std::fill(f.Freqs.begin(), f.Freqs.end(), -1.0);
      }
    }
}

int32_t TAlleleFreqData::SelectedCount() const {
  return static_cast<int32_t>(std::count_if(Pops.begin(), Pops.end(), [](TOtuInfo* p) { return p->IsUsed; }));
}

// Missing data in a population that is not selected does not exclude a locus, which is why the
// result depends on the current selection.
void TAlleleFreqData::MarkIncompleteLoci() {
  ExcludedLoci.assign(static_cast<std::size_t>(NumLoci()), false);
  for (int32_t l = 0; l < NumLoci(); ++l) {
    bool excluded = !LocusInfos[l]->IsUsed;
    for (int32_t i = 0; i < NumPops() && !excluded; ++i)
      if (Pops[i]->IsUsed && Freq(l, i).IsMissing) excluded = true;
    ExcludedLoci[l] = excluded;
  }
}

// A locus beyond the end of ExcludedLoci counts as not excluded, so before MarkIncompleteLoci has
// run only the locus' own IsUsed decides.
bool TAlleleFreqData::IsUsableLocus(int32_t locus) const {
  return LocusInfos[locus]->IsUsed &&
         !(locus < static_cast<int32_t>(ExcludedLoci.size()) && ExcludedLoci[locus]);
}

int32_t TAlleleFreqData::CountUsableLoci() const {
  int32_t n = 0;
  for (int32_t l = 0; l < NumLoci(); ++l)
    if (IsUsableLocus(l)) ++n;
  return n;
}

int32_t TAlleleFreqData::LongestPopulationName() const {
  int32_t n = 0;
  for (TOtuInfo* p : Pops) n = std::max(n, static_cast<int32_t>(p->Name.size()));
  return n;
}

int32_t TAlleleFreqData::LongestLocusName() const {
  int32_t n = 0;
  for (const auto& l : LocusInfos) n = std::max(n, static_cast<int32_t>(l->Name.size()));
  return n;
}

int32_t TAlleleFreqData::LongestAlleleName(int32_t locus) const {
  // Starts at 1, the answer for a locus without a name list.
  int32_t n = 1;
  if (LocusInfos[locus]->AlleleNames)
    for (const std::string& a : *LocusInfos[locus]->AlleleNames)
      n = std::max(n, static_cast<int32_t>(a.size()));
  return n;
}

double TAlleleFreqData::HarmonicMeanSampleSize(int32_t locus) const {
  double sum = 0;
  int32_t m = 0;
  for (int32_t i = 0; i < NumPops(); ++i) {
    const double n = Freq(locus, i).NChr;
    // Populations without a positive sample size are left out of both the sum and the count. Sizes
    // 10 and 40 give 2 / (0.1 + 0.025) = 16. If none remains, 0 / 0 raises in Divide.
    if (Pops[i]->IsUsed && n > 0) {
      sum += 1.0 / n;
      ++m;
    }
  }
  return Divide(m, sum);
}

TOneLocusOnePopValues TAlleleFreqData::OneLocusOnePopStats(int32_t locus, int32_t pop,
                                                           bool testWanted) const {
  TOneLocusOnePopValues v;
  const TLocusPopFreqInfo& f = Freq(locus, pop);
  // A missing record returns with every value at -1, before its frequencies of -1 can enter the
  // sums.
  if (f.IsMissing) return v;
  const int32_t k = f.NoOfAlleles;
  double homo = 0, sq = 0;
  for (int32_t j = 0; j < k; ++j) {
    if (IsGenotypeData) homo += Genotype(f, j, j);
    sq += f.Freqs[j] * f.Freqs[j];
  }
  if (IsGenotypeData) v.Ho = 1 - homo;
  // With the genotypes 0.5, 0.3 and 0.2 the allele frequencies are 0.65 and 0.35, so Ho = 1 - 0.7
  // = 0.3, He = 1 - 0.545 = 0.455 and F = 0.155 / 0.455, about 0.34.
  v.He = 1 - sq;
  v.F = v.He > 0 ? (v.He - v.Ho) / v.He : -1;
  if (IsGenotypeData && testWanted) {
    if (f.NChr <= 0) throw EKestError("Sample size is zero");
    double x = 0;
    // Chi-square over the genotypes, comparing each share with the expected square of pj, or twice
    // the product for two different alleles. An allele absent from this population has an expected
    // share of zero, and Divide raises.
    for (int32_t j = 0; j < k; ++j) {
      const double pj = f.Freqs[j];
      const double e = pj * pj;
      x += Divide((Genotype(f, j, j) - e) * (Genotype(f, j, j) - e), e);
      for (int32_t l = 0; l < j; ++l) {
        const double el = 2 * pj * f.Freqs[l];
        x += Divide((Genotype(f, j, l) - el) * (Genotype(f, j, l) - el), el);
      }
    }
    // The sum so far is in proportions; the sample size scales it to the test statistic. In the
    // example above 0.116 becomes 11.6 when NChr is 100.
    x *= f.NChr;
    // There are k(k + 1) / 2 genotypes, less one for the total and k - 1 for the estimated
    // frequencies. Three alleles leave 6 - 1 - 2 = 3.
    const double df = k * (k - 1) / 2.0;
    // The upper tail of the chi-square distribution is the regularized gamma function Q at half
    // the degrees of freedom and half the statistic. The cap keeps the result below 1.
    v.P = std::min(GammaQ(df / 2, x / 2), 0.999999999);
  }
  return v;
}

TOneLocusMultiPopValues TAlleleFreqData::OneLocusMultiPopStats(int32_t locus) const {
  TOneLocusMultiPopValues v;
  const int32_t n = SelectedCount();
  if (n == 0 || NumPops() == 0) throw EKestError("No population is selected");
  // Population 0 supplies the allele count and the presence of genotypes for the whole locus, even
  // when it is not selected, so all records of a locus must agree in both.
  const int32_t k = Freq(locus, 0).NoOfAlleles;
  if (!Freq(locus, 0).GenotypeFreqs.empty()) {
    double homo = 0;
    for (int32_t i = 0; i < NumPops(); ++i)
      if (Pops[i]->IsUsed)
        for (int32_t j = 0; j < k; ++j) homo += Genotype(Freq(locus, i), j, j);
    v.Ho = 1 - homo / n;
  }
  const double nm = HarmonicMeanSampleSize(locus);
  v.MeanN = nm < 1 ? -1 : nm;
  // Must start at zero, because SelectedFrequencySums adds to them.
  double a = 0, b = 0;
  SelectedFrequencySums(locus, n, a, b);
  v.Hs = nm > 1 ? nm / (nm - 1) * (1 - a - v.Ho / (2 * nm)) : 1 - a;
  v.Ht = 1 - b;
  // Needs the final Hs from above, so the order of these two steps matters.
  if (nm > 1) v.Ht += (v.Hs - v.Ho / 2) / (nm * n);
  v.Fis = v.Ho >= 0 && v.Hs > 0 ? 1 - v.Ho / v.Hs : -1;
  v.Fit = v.Ho >= 0 && v.Ht > 0 ? 1 - v.Ho / v.Ht : -1;
  v.Fst = v.Hs >= 0 && v.Ht > 0 ? 1 - v.Hs / v.Ht : -1;
  // The factor n / (n - 1) needs at least two populations; a single one leaves -1.
  v.Dst = n > 1 ? n * (v.Ht - v.Hs) / (n - 1) : -1;
  return v;
}

// Over the locus' alleles, among the n selected populations: a sums each allele's mean squared frequency,
// b each allele's squared mean frequency.
void TAlleleFreqData::SelectedFrequencySums(int32_t locus, int32_t n, double& a, double& b) const {
  // Two populations with frequencies 0.8 and 0.4 of one allele, 0.2 and 0.6 of the other, add 0.4
  // + 0.2 = 0.6 to a and 0.36 + 0.16 = 0.52 to b. Before any size correction that makes Hs 0.4 and
  // Ht 0.48.
  for (int32_t j = 0; j < Freq(locus, 0).NoOfAlleles; ++j) {
    double sq = 0, sum = 0;
    for (int32_t i = 0; i < NumPops(); ++i)
      if (Pops[i]->IsUsed) {
        const double p = Freq(locus, i).Freqs[j];
        sq += p * p;
        sum += p;
      }
    // Divide raises when n is zero, so the plain divisions below are never reached with it.
    a += Divide(sq, n);
    b += (sum / n) * (sum / n);
  }
}

TMultiLocusValues TAlleleFreqData::MultiLocusStats() const {
  TMultiLocusValues v;
  const int32_t n = SelectedCount();
  int32_t used = 0;
  double hsSum = 0, htSum = 0;
  for (int32_t l = 0; l < NumLoci(); ++l) {
    if (!IsUsableLocus(l)) continue;
    ++used;
    const double nm = HarmonicMeanSampleSize(l);
    double a = 0, b = 0;
    SelectedFrequencySums(l, n, a, b);
    // Unlike the one-locus version this correction uses no observed genotypes, only twice the mean
    // sample size: a mean of 16 multiplies 1 - a by 32 / 31.
    const double hs = nm > 1 ? 2 * nm / (2 * nm - 1) * (1 - a) : 1 - a;
    double ht = 1 - b;
    if (nm > 1) ht += hs / (2 * nm * n);
    hsSum += hs;
    htSum += ht;
  }
  // Raises when no locus is usable, which also protects the plain division after it.
  v.Hs = Divide(hsSum, used);
  v.Ht = htSum / used;
  v.Dst = v.Ht - v.Hs;
  // The ratio is taken from the means over loci, not averaged from ratios per locus. It raises
  // when Ht is zero, and the next line raises when just one population is selected.
  v.Gst = Divide(v.Dst, v.Ht);
  v.Dm = Divide(n * v.Dst, n - 1);
  return v;
}

std::unique_ptr<TStringList> WithinPopulationsReport(const TAlleleFreqData& data,
                                                     const TWithinPopChoices& c) {
  auto lines = std::make_unique<TStringList>();
  const int32_t p = std::max(3, data.LongestPopulationName());
  const bool mean = c.MeanAlleleFreqs && data.SelectedCount() > 1;
  const int chosen = int(c.Ho) + int(c.He) + int(c.F) + int(c.HwTest);
  for (int32_t l = 0; l < data.NumLoci(); ++l) {
    const TLocusInfo& locus = *data.LocusInfos[l];
    if (!locus.IsUsed) continue;
    std::string line;
    // The try block spans one locus: a failure ends that locus' table and the loop goes on with
    // the next one.
    try {
      const int32_t k = locus.NoOfAlleles();
      lines->Add("Locus: " + locus.Name + " NAlleles = " + IntToStr(k));
      line = PadStrRight("Pop", p + 1);
      if (c.Ho) line += PadStrRight("ho", 7) + " ";
      if (c.He) line += PadStrRight("he", 7) + " ";
      if (c.F) line += PadStrRight("F", 7) + " ";
      if (c.HwTest) line += PadStrRight("ChiSqrP", 7) + " ";
      const int32_t m = std::max(6, data.LongestAlleleName(l));
      if (c.AlleleFreqs)
        for (const std::string& a : *locus.AlleleNames) line += PadStrRight(a, m + 1) + " ";
      lines->Add(line);
      // Emptied after every Add, so that the handler writes only an unfinished line and does not
      // repeat a finished one.
      line.clear();
      for (int32_t i = 0; i < data.NumPops(); ++i) {
        if (!data.Pops[i]->IsUsed) continue;
        line = " " + PadStrRight(data.Pops[i]->Name, p + 1) + " ";
        // Computed before any number is appended, so a failure here leaves a row with just the
        // population's name.
        const TOneLocusOnePopValues v = data.OneLocusOnePopStats(l, i, c.HwTest);
        for (const auto& [want, value] : {std::pair{c.Ho, v.Ho}, {c.He, v.He}, {c.F, v.F}, {c.HwTest, v.P}})
          if (want) line += W(value, 6, 4) + "  ";
        if (c.AlleleFreqs)
          for (int32_t j = 0; j < k; ++j) line += W(data.Freq(l, i).Freqs[j], m, 3) + " ";
        lines->Add(line);
        line.clear();
      }
      if (mean) {
        line = " " + PadStrRight("Avg", p + 1) + std::string(5 * chosen, ' ');
        const int32_t n = data.SelectedCount();
        for (int32_t j = 0; j < k; ++j) {
          double sum = 0;
          for (int32_t i = 0; i < data.NumPops(); ++i)
            if (data.Pops[i]->IsUsed) sum += data.Freq(l, i).Freqs[j];
          line += W(sum / n, 6, 3);
        }
        lines->Add(line);
        line.clear();
      }
    } catch (const EKestError&) {
      if (!line.empty()) lines->Add(line);
    }
  }
  return lines;
}

std::unique_ptr<TStringList> AmongPopulationsReport(const TAlleleFreqData& data, const TAmongPopChoices& c) {
  auto lines = std::make_unique<TStringList>();
  const int32_t width = std::max(5, data.LongestLocusName());
  std::string header = PadStrRight("Locus", width + 1) + "Alleles ";
  // The order here must match that of the values array below, as captions and numbers are paired
  // by position alone.
  const std::pair<bool, const char*> columns[] = {{c.Ho, "  Ho   "},  {c.Hs, "  Hs   "},  {c.Ht, "  Ht   "},
                                                  {c.Fis, "  Fis  "}, {c.Fit, "  Fit  "}, {c.Fst, "  Fst  "},
                                                  {c.Dst, " d'st "}};
  for (const auto& [want, caption] : columns)
    if (want) header += caption;
  lines->Add(header + "Mean N");
  for (int32_t l = 0; l < data.NumLoci(); ++l) {
    if (!data.IsUsableLocus(l)) continue;
    // The allele count stands under "Alleles".
    std::string line = PadStrRight(data.LocusInfos[l]->Name, width + 1) +
                       IntToStrWidth(data.LocusInfos[l]->NoOfAlleles(), 7) + " ";
    // The name and allele count are already in the line, so a locus whose statistics fail still
    // gets its row, without numbers.
    try {
      const TOneLocusMultiPopValues v = data.OneLocusMultiPopStats(l);
      const std::pair<bool, double> values[] = {{c.Ho, v.Ho},   {c.Hs, v.Hs},   {c.Ht, v.Ht},  {c.Fis, v.Fis},
                                                {c.Fit, v.Fit}, {c.Fst, v.Fst}, {c.Dst, v.Dst}};
      for (const auto& [want, value] : values)
        if (want) line += W(value, 6, 4) + " ";
      line += FloatToStrF(v.MeanN, ffFixed, 10, 1);
    } catch (const EKestError&) {
    }
    lines->Add(line);
  }
  return lines;
}

std::unique_ptr<TStringList> MultiLocusReport(const TAlleleFreqData& data, const TMultiLocusChoices& c) {
  auto lines = std::make_unique<TStringList>();
  lines->Add("No. of Loci: " + IntToStr(data.CountUsableLoci()) + " out of " + IntToStr(data.NumLoci()));
  if (c.WriteLocusNames) {
    lines->Add("Loci used");
    for (int32_t l = 0; l < data.NumLoci(); ++l)
      if (data.LocusInfos[l]->IsUsed)
        lines->Add(PadStrRight(IntToStr(l + 1) + ". ", 4) + data.LocusInfos[l]->Name);
  }
  lines->Add("No. of Pops: " + IntToStr(data.SelectedCount()) + " out of " + IntToStr(data.NumPops()));
  if (c.WritePopNames) {
    lines->Add("Populations used");
    // Numbers are places in the full list, so selecting the first and third population prints 1
    // and 3.
    for (int32_t i = 0; i < data.NumPops(); ++i)
      if (data.Pops[i]->IsUsed) lines->Add(PadStrRight(IntToStr(i + 1) + ". ", 4) + data.Pops[i]->Name);
  }
  lines->Add("");
  lines->Add("Results");
  const TMultiLocusValues v = data.MultiLocusStats();
  const std::pair<bool, std::pair<const char*, double>> values[] = {{c.Hs, {" Hs  : ", v.Hs}},
                                                                    {c.Ht, {" Ht  : ", v.Ht}},
                                                                    {c.Dst, {" Dst : ", v.Dst}},
                                                                    {c.Gst, {" Gst : ", v.Gst}},
                                                                    {c.Dm, {" Dm  : ", v.Dm}}};
  for (const auto& [want, item] : values)
    if (want) lines->Add(item.first + W(item.second, 7, 5));
  return lines;
}

}  // namespace kest
