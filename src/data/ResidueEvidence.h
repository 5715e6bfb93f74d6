#pragma once
// Whether residues look like nucleotides: the guess of the sequence list and the FASTA loader.
#include <cstdint>
#include <string_view>

namespace kest {

// Counts of the letters that only nucleotide (kind 1) or only protein (kind 2) data use; N, X, "?" and gaps
// tell nothing. Nucleotide data when protein letters are absent or rare.
struct TResidueEvidence {
  static uint8_t Kind(char c);
  // Adds the evidence of the run of bytes from p on that are above a blank and other than `stop` and
  // `otherStop`, and returns where that run ends (at one of them, or end). The loaders' inner loop: 32 bytes
  // a step where the CPU can.
  const char* AddRun(const char* p, const char* end, char stop, char otherStop);
  void Add(std::string_view residues);
  bool IsNucleotide() const { return Protein == 0 || 27 * Protein < Nucleotide; }
  int64_t Nucleotide = 0;
  int64_t Protein = 0;
};

}  // namespace kest
