/*
 * Moves display options between the distance data explorer and its view state, and keeps a pointer
 * to the current state in gState. The pointer is not owned: SetVS_DistDataExplorer hands back the
 * previous one without deleting it.
 */
#include "data/VS_DistDataExplorer.h"

#include "data/D_InputDistData.h"

namespace kest {

namespace {

TVS_DistDataExplorer* gState = nullptr;

int32_t UsedTaxaCount() {
  const TD_InputDistdata* data = D_InputDistData();
  // Gives 0 when there are no distance data or they have no OtuInfos.
  return data && data->OtuInfos ? data->OtuInfos->NoOfSelOtus() : 0;
}

}  // namespace

void TVS_DistDataExplorer::CaptureFromExplorer(IDistExplorerControls& explorer) {
  NoOfSelTaxa = UsedTaxaCount();
  ShowOnlySelected = explorer.ShowOnlySelectedChecked();
  DispGroupNames = explorer.ShowGroupNamesChecked();
  GridFont = explorer.DrawingFont();
}

void TVS_DistDataExplorer::ApplyToExplorer(IDistExplorerControls& explorer) {
  // The handlers store the marks back here, so the wanted values are taken first.
  const bool onlySelected = ShowOnlySelected;
  const bool groupNames = DispGroupNames;
  // A click toggles, so it is sent only when the mark differs; an unconditional click would undo a
  // mark that is already right.
  if (explorer.ShowOnlySelectedChecked() != onlySelected) explorer.ClickShowOnlySelected();
  if (explorer.ShowGroupNamesChecked() != groupNames) explorer.ClickShowGroupNames();
  explorer.SetDrawingFont(GridFont);
  NoOfSelTaxa = UsedTaxaCount();
}

void TVS_DistDataExplorer::SetTaxaGpsDlgOrder(int32_t taxonId, int32_t position) {
  if (taxonId < 0) return;
  while (TaxaGpsDlgOrder.Count() <= taxonId) TaxaGpsDlgOrder.Add(0);
  TaxaGpsDlgOrder.SetValue(taxonId, position);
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
