#pragma once
// What kind of sequence data is active, for engine code that only needs the kind (thread caps and the
// like). The active data set installs the query when it is created and removes it when it closes.
#include <functional>

namespace kest {

struct TActiveSeqDataKind {
  bool HasSeqData = false;
  bool IsAmino = false;
  bool IsCoding = false;  // coding nucleotide data
};

using TActiveSeqDataKindQuery = std::function<TActiveSeqDataKind()>;

// The kind of the active sequence data; no data when no query is installed.
TActiveSeqDataKind ActiveSeqDataKind();
// Installs the query (an empty function removes it).
void SetActiveSeqDataKindQuery(TActiveSeqDataKindQuery query);

}  // namespace kest
