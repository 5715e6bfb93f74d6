#pragma once
// Carries a rectangular grid selection between the nucleotide view and the translated view, three sites
// making one codon column, so that the same region stays selected.
#include <cstdint>

namespace kest {

// Columns Left..Right (1-based, inclusive) of the rows Top..Bottom.
struct TSelectionRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TSelectionRect&) const = default;
};

class TCodonTranslationSelectionMap {
 public:
  // A codon partly covered by the sites is included.
  void SetDnaSelection(const TSelectionRect& r);
  void SetAASelection(const TSelectionRect& r);
  // Raises EKestError at the first rectangle that is empty or starts before column 1.
  void Validate() const;

  TSelectionRect DnaSelection;
  TSelectionRect AASelection;
};

}  // namespace kest
