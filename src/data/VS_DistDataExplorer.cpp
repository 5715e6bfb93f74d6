#include "data/VS_DistDataExplorer.h"

namespace kest {

namespace {
TVS_DistDataExplorer* gState = nullptr;
}

TVS_DistDataExplorer* VS_DistDataExplorer() {
  return gState;
}

TVS_DistDataExplorer* SetVS_DistDataExplorer(TVS_DistDataExplorer* state) {
  TVS_DistDataExplorer* previous = gState;
  gState = state;
  return previous;
}

}  // namespace kest
