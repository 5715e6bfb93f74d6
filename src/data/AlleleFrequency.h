#pragma once
// The state counts of one site with its major and minor alleles, their frequencies and a report line.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "data/ShannonEntropy.h"

namespace kest {

class TAlleleFrequency {
 public:
  // Nucleotide states A 0, T (and U) 1, C 2, G 3, anything else N 4; amino-acid states in the order
  // ACDEFGHIKLMNPQRSTVWY, anything else X 20.
  TAlleleFrequency(bool isAminoAcid, bool useReference, bool includeReference, int32_t siteCount,
                   int32_t sequenceCount);

  void AddState(char c);
  void SetReference(char c);
  uint8_t GetMajor();
  uint8_t GetMinor();
  Extended MajorFrequency();
  Extended MinorFrequency();
  // site is the 1-based number of the site.
  std::string ReportLine(int32_t site);

  static uint8_t StateOfChar(char c, bool isAminoAcid);
  uint8_t StateOf(char c) const { return StateOfChar(c, IsAminoAcid); }
  // "?" for a state without a character.
  char CharOf(uint8_t state) const;
  // N for nucleotides, X for amino acids.
  uint8_t CatchAllState() const { return IsAminoAcid ? 20 : 4; }

  uint8_t MajorState = 0;
  bool HasReference = false;
  uint8_t MinorState = 0;
  std::vector<int32_t> Counts;  // 6 slots for nucleotides (the sixth never counted), 21 for amino acids
  bool CountsCurrent = false;
  int32_t SequenceCount = 0;
  int32_t SiteCount = 0;
  bool IsAminoAcid = false;
  uint8_t ReferenceState = 0;
  bool IncludeReference = false;
  bool UseReference = false;

 private:
  void UpdateMajorMinor();
  Extended FrequencyOf(uint8_t state);
};

// What a minor-allele search finds: computed by a worker without touching the data set, then installed
// by the data set on the window thread.
struct TAlleleFreqSearchResult {
  std::vector<std::unique_ptr<TAlleleFrequency>> AlleleFreqs;  // one per site
  std::vector<int32_t> Sites;                                  // selected sites, ascending
  std::vector<std::unique_ptr<TShannonEntropy>> Entropies;     // one per taxon in data order
  bool Grouped = false;
  std::vector<std::string> GroupNames;  // per taxon in data order; empty for a taxon left alone
  int32_t GroupCount = 0;
  bool Cancelled = false;
};

}  // namespace kest
