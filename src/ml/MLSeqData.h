#pragma once
// The prepared sequences that a likelihood analysis works on: one aligned sequence per taxon with its name,
// and whether they are amino acids. The analysis's data subset fills it; the engine only reads it.
#include <cstdint>

#include "core/StringList.h"

namespace kest {

struct TMLSeqData {
  TStringList Names;
  TStringList Seqs;
  bool IsAminoAcid = false;

  int32_t NoOfSeqs() const { return Seqs.Count(); }
  int32_t NoOfSites() const { return Seqs.Count() > 0 ? static_cast<int32_t>(Seqs[0].size()) : 0; }
  // The model data type code: 0 nucleotides, 1 amino acids.
  uint8_t SeqDataType() const { return IsAminoAcid ? 1 : 0; }
  // Raises EKestError unless there are at least two sequences, all of one positive length, each with a name.
  void Check() const;
};

}  // namespace kest
