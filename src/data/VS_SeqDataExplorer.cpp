#include "data/VS_SeqDataExplorer.h"

namespace kest {

namespace {
TVS_SeqDataExplorer* gState = nullptr;
}

TVS_SeqDataExplorer* VS_SeqDataExplorer() {
  return gState;
}

TVS_SeqDataExplorer* SetVS_SeqDataExplorer(TVS_SeqDataExplorer* state) {
  TVS_SeqDataExplorer* previous = gState;
  gState = state;
  return previous;
}

}  // namespace kest
