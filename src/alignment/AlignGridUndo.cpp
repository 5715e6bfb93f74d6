/*
 * Stores undo records in order and reports additions of residue, sequence and case changes through
 * OnChange.
 */
#include "alignment/AlignGridUndo.h"

namespace kest {

int32_t TUndoInfoList::Add(std::unique_ptr<TUndoInfo> record) {
  // Kind and site are copied first because the move into the list leaves record null.
  const TUndoKind kind = record->Kind;
  const int32_t site = record->FromSite;
  FItems.push_back(std::move(record));
  const int32_t index = Count() - 1;
  if (OnChange) {
    if (kind == ukResiduesDeleted || kind == ukResiduesInserted)
      OnChange(site);
    else if (kind == ukSequenceInserted || kind == ukSequenceDeleted || kind == ukCaseChanged)
      OnChange(1);
  }
  return index;
}

void TUndoInfoList::Delete(int32_t index) {
  if (FItems.empty() || index < 0 || index >= Count()) return;
  FItems.erase(FItems.begin() + index);
}

}  // namespace kest
