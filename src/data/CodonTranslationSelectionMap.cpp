/*
 * Each setter stores one rectangle, derives the other at three sites per codon, and then validates
 * both. Rows pass through unchanged.
 */
#include "data/CodonTranslationSelectionMap.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

void TCodonTranslationSelectionMap::SetDnaSelection(const TSelectionRect& r) {
  DnaSelection = r;
  // Sites 4 to 7 give codons 2 to 3. The division truncates towards zero, so a Left of 0 would
  // still map to codon 1; the check of DnaSelection.Left is what rejects it.
  AASelection = {(r.Left - 1) / 3 + 1, r.Top, (r.Right - 1) / 3 + 1, r.Bottom};
  Validate();
}

void TCodonTranslationSelectionMap::SetAASelection(const TSelectionRect& r) {
  AASelection = r;
  // Codons 2 to 3 give sites 4 to 9, so the sites end on whole codons.
  DnaSelection = {3 * r.Left - 2, r.Top, 3 * r.Right, r.Bottom};
  Validate();
}

void TCodonTranslationSelectionMap::Validate() const {
  const TSelectionRect& d = DnaSelection;
  const TSelectionRect& a = AASelection;
  if (d.Left < 1) throw EKestError(Format("DnaSelection.Left=%d but the min value is 1", d.Left));
  if (d.Right < d.Left)
    throw EKestError(Format("DnaSelection.Left=%d is greater than DnaSelection.Right=%d", d.Left, d.Right));
  if (d.Bottom < d.Top)
    throw EKestError(Format("DnaSelection.Top=%d is greater than DnaSelection.Bottom=%d", d.Top, d.Bottom));
  if (a.Left < 1) throw EKestError(Format("AASelection.Left=%d but the min value is 1", a.Left));
  if (a.Right < a.Left)
    throw EKestError(Format("AASelection.Left=%d is greater than AASelection.Right=%d", a.Left, a.Right));
  if (a.Bottom < a.Top)
    throw EKestError(Format("AASelection.Top=%d is greater than AASelection.Bottom=%d", a.Top, a.Bottom));
}

}  // namespace kest
