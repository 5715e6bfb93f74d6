#pragma once
// One genetic locus with its allele names, and the allele (or genotype) frequencies of one locus in one
// population.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest {

class TLocusInfo {
 public:
  int32_t NoOfAlleles() const { return AlleleNames ? AlleleNames->Count() : 0; }
  void AddAllele(const std::string& name);
  // Empty when there is no such name.
  void GetAlleleName(int32_t index, std::string& name) const;
  // Ignores case.
  bool HasAllele(const std::string& name) const;

  std::string Name;
  std::unique_ptr<TStringList> AlleleNames;  // null until the first allele is added
  bool IsUsed = true;
};

class TLocusPopFreqInfo {
 public:
  // Sizes the tables that are in use to NoOfAlleles (the record keeps them equal).
  void AllocFreqs(int32_t alleles, double fill);
  void AllocGenotypeFreqs(int32_t alleles, double fill);

  int32_t NoOfAlleles = 0;
  double NChr = 0;
  std::vector<double> Freqs;  // a negative value is a missing frequency
  // Lower triangle: row i holds the genotypes (i, 0) .. (i, i).
  std::vector<std::vector<double>> GenotypeFreqs;
  bool IsMissing = false;
  std::vector<std::string> AlleleNames;
};

}  // namespace kest
