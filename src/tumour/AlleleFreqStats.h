#pragma once
// Allele (or genotype) frequencies of several loci in several populations, the population-genetics
// statistics over the populations in use, and the three plain-text reports built from them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "data/LexAlleleFreq.h"
#include "data/LocusInfo.h"

namespace kest {

class TOtuInfo;

struct TOneLocusOnePopValues {
  double Ho = -1, He = -1, F = -1, P = -1;
};

struct TOneLocusMultiPopValues {
  double Ho = -1, Hs = -1, Ht = -1, Fis = -1, Fit = -1, Fst = -1, Dst = -1, MeanN = -1;
};

struct TMultiLocusValues {
  double Hs = 0, Ht = 0, Dst = 0, Gst = 0, Dm = 0;
};

// Genotype records carry no allele frequencies of their own: they are made here from the genotypes, and
// a record with any missing value is marked missing.
void PrepareFrequencyTable(TPopulationFrequencies& table, bool genotypeData);

class TAlleleFreqData {
 public:
  bool IsGenotypeData = false;
  std::vector<TOtuInfo*> Pops;  // not owned; IsUsed marks a selected population
  std::vector<std::unique_ptr<TLocusInfo>> LocusInfos;
  std::unique_ptr<TPopulationFrequencies> FreqTable;  // [locus][population]
  std::vector<bool> ExcludedLoci;

  int32_t NumPops() const { return static_cast<int32_t>(Pops.size()); }
  int32_t NumLoci() const { return static_cast<int32_t>(LocusInfos.size()); }
  int32_t SelectedCount() const;
  const TLocusPopFreqInfo& Freq(int32_t locus, int32_t pop) const { return *(*FreqTable)[locus][pop]; }

  // Excludes a locus that is not used or is missing in a selected population.
  void MarkIncompleteLoci();
  int32_t CountUsableLoci() const;
  bool IsUsableLocus(int32_t locus) const;
  int32_t LongestPopulationName() const;
  int32_t LongestLocusName() const;
  int32_t LongestAlleleName(int32_t locus) const;

  // The statistics raise EKestError on an arithmetic failure (a zero frequency or sample size).
  double HarmonicMeanSampleSize(int32_t locus) const;
  void SelectedFrequencySums(int32_t locus, int32_t n, double& a, double& b) const;
  TOneLocusOnePopValues OneLocusOnePopStats(int32_t locus, int32_t pop, bool testWanted) const;
  TOneLocusMultiPopValues OneLocusMultiPopStats(int32_t locus) const;
  TMultiLocusValues MultiLocusStats() const;
};

// The choices that count (checked, and enabled where enabling depends on the data).
struct TWithinPopChoices {
  bool AlleleFreqs = false, Ho = true, He = true, F = true, HwTest = true, MeanAlleleFreqs = false;
};
struct TAmongPopChoices {
  bool Ho = true, Hs = true, Ht = true, Fis = true, Fit = true, Fst = true, Dst = true;
};
struct TMultiLocusChoices {
  bool Hs = true, Ht = true, Dst = true, Dm = true, Gst = true, WritePopNames = true, WriteLocusNames = true;
};

std::unique_ptr<TStringList> WithinPopulationsReport(const TAlleleFreqData& data, const TWithinPopChoices& c);
std::unique_ptr<TStringList> AmongPopulationsReport(const TAlleleFreqData& data, const TAmongPopChoices& c);
std::unique_ptr<TStringList> MultiLocusReport(const TAlleleFreqData& data, const TMultiLocusChoices& c);

}  // namespace kest
