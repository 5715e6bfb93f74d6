/*
 * Creates a locus's allele name list on the first addition, answers lookups on it, and sizes one
 * population's frequency tables with every cell set to a fill value.
 */
#include "data/LocusInfo.h"

#include "core/PascalRtl.h"

namespace kest {

void TLocusInfo::AddAllele(const std::string& name) {
  if (!AlleleNames) AlleleNames = std::make_unique<TStringList>();
  AlleleNames->Add(name);
}

void TLocusInfo::GetAlleleName(int32_t index, std::string& name) const {
  name.clear();
  if (AlleleNames && index >= 0 && index < AlleleNames->Count()) name = (*AlleleNames)[index];
}

bool TLocusInfo::HasAllele(const std::string& name) const {
  if (!AlleleNames) return false;
  for (const std::string& a : *AlleleNames)
    if (SameText(a, name)) return true;
  return false;
}

void TLocusPopFreqInfo::AllocFreqs(int32_t alleles, double fill) {
  NoOfAlleles = alleles;
  Freqs.assign(static_cast<std::size_t>(alleles), fill);
}

void TLocusPopFreqInfo::AllocGenotypeFreqs(int32_t alleles, double fill) {
  NoOfAlleles = alleles;
  GenotypeFreqs.clear();
  // Row i gets i + 1 cells: 3 alleles give rows of 1, 2 and 3, six unordered genotypes in all.
  for (int32_t i = 0; i < alleles; ++i) GenotypeFreqs.emplace_back(static_cast<std::size_t>(i) + 1, fill);
}

}  // namespace kest
