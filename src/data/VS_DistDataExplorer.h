#pragma once
// The distance data explorer's view state as plain data. One object while distance data are open.
#include <cstdint>

#include "core/LongintList.h"
#include "data/VS_SeqDataExplorer.h"

namespace kest {

class TVS_DistDataExplorer {
 public:
  TLongintList TaxaOrder;  // entry = position of the taxon with that id
  bool ShowOnlySelected = false;
  bool ShowGroupNames = false;
  int32_t DispTaxaCount = 0;
  int32_t Precision = 4;  // decimal places, 0 to 10
  int32_t ColWidth = 64;  // pixels
  TVS_Font Font;
};

// The distance data's view state (not owned), or null.
TVS_DistDataExplorer* VS_DistDataExplorer();
// Returns the previous one.
TVS_DistDataExplorer* SetVS_DistDataExplorer(TVS_DistDataExplorer* state);

}  // namespace kest
