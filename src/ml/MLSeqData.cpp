/*
 * Checks prepared sequences before a likelihood analysis and raises on the first rule they break.
 */
#include "ml/MLSeqData.h"

#include "core/KestErrors.h"

namespace kest {

void TMLSeqData::Check() const {
  if (Seqs.Count() < 2) throw EKestError("A likelihood analysis needs at least two sequences");
  if (Names.Count() != Seqs.Count()) throw EKestError("Every sequence of a likelihood analysis needs a name");
  const int32_t sites = NoOfSites();
  if (sites < 1) throw EKestError("The sequences of a likelihood analysis are empty");
  // Sequence 0 sets the length, so comparison starts at 1. Names[i] exists because the counts were
  // compared above.
  for (int i = 1; i < Seqs.Count(); ++i)
    if (static_cast<int32_t>(Seqs[i].size()) != sites)
      throw EKestError("The sequence of " + Names[i] + " differs in length from the others");
}

}  // namespace kest
