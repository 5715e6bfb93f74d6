#pragma once
// The distance data explorer's view state: display options and the counts and widths derived from the
// active distance data, shared by the explorer, the data set and data sessions. One object while distance
// data are open.
#include <cstdint>
#include <string>

#include "core/LongintList.h"
#include "data/VS_SeqDataExplorer.h"

namespace kest {

// What the view state reads from and does to the explorer window.
class IDistExplorerControls {
 public:
  virtual ~IDistExplorerControls() = default;
  virtual bool ShowOnlySelectedChecked() const = 0;
  virtual bool ShowGroupNamesChecked() const = 0;
  // Clicks the menu item, whose handler toggles the mark and the display.
  virtual void ClickShowOnlySelected() = 0;
  virtual void ClickShowGroupNames() = 0;
  virtual TVS_Font DrawingFont() const = 0;
  virtual void SetDrawingFont(const TVS_Font& font) = 0;
};

class TVS_DistDataExplorer {
 public:
  // From the explorer right after it is created, before its set-up.
  void CaptureFromExplorer(IDistExplorerControls& explorer);
  // To a fresh explorer after a data session was restored and its grid sized.
  void ApplyToExplorer(IDistExplorerControls& explorer);
  // Zeros are appended until the id is a valid index.
  void SetTaxaGpsDlgOrder(int32_t taxonId, int32_t position);

  TLongintList TaxaGpsDlgOrder;  // indexed by taxon id: the node position in the groups dialog
  bool ShowOnlySelected = false;
  bool DispGroupNames = false;
  std::string CellText;
  bool ColumnWidthsDone = false;
  int32_t NoOfSelTaxa = -1;
  int32_t NameColumnTextWidth = -1;
  int32_t GroupColumnTextWidth = -1;
  int32_t MaxNameLength = 0;
  int32_t MaxGroupNameLength = -1;
  int32_t Precision = -1;  // decimals, 0 to 10; -1 until a set-up or a session gave it
  bool ColResizing = false;
  int32_t DigitWidth = 0;  // pixels
  TVS_Font GridFont;
};

// The distance data's view state (not owned), or null.
TVS_DistDataExplorer* VS_DistDataExplorer();
// Returns the previous one.
TVS_DistDataExplorer* SetVS_DistDataExplorer(TVS_DistDataExplorer* state);

}  // namespace kest
