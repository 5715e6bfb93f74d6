// The calibration editor's share of the Quarvest searches: tips mapped to NCBI taxa, maps of the mapped
// tips below a node, and a chosen time taken in as a calibration that keeps its map.
#include <QAction>
#include <algorithm>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"
#include "external/QuarvestMap.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/QuarvestSearchFace.h"

namespace kest {

namespace {

// A function-local static is built on first use, so a maker can be installed during start-up of
// another source file without depending on initialization order.
TQuarvestWindowsMaker& Maker() {
  static TQuarvestWindowsMaker maker;
  return maker;
}

}  // namespace

// After the swap the parameter holds the previous maker, so a caller can put back what it
// replaced.
TQuarvestWindowsMaker SetQuarvestWindowsMaker(TQuarvestWindowsMaker maker) {
  std::swap(Maker(), maker);
  return maker;
}

const TQuarvestWindowsMaker& QuarvestWindowsMaker() {
  return Maker();
}

// Takes a zero-based taxon index. Null means either an index past the slots grown so far or a slot
// with no mapping, so callers need no range check of their own.
const TQuarvestTaxonData* TCalibrationDlg::NameMapping(int taxonIndex) const {
  if (taxonIndex < 0 || taxonIndex >= static_cast<int>(FNameMappings.size())) return nullptr;
  return FNameMappings[static_cast<size_t>(taxonIndex)].get();
}

// The size of the vector proves nothing here: slots below a mapped taxon may be null, and
// ClearMapping empties a slot without removing it.
bool TCalibrationDlg::HasNameMappings() const {
  return std::any_of(FNameMappings.begin(), FNameMappings.end(), [](const auto& m) { return m != nullptr; });
}

// A focused name wins over a focused node or branch. The result is one-based and may be an
// internal node, so callers compare it with NoOfOTUs() before treating it as a tip.
int TCalibrationDlg::FocusedTaxon() const {
  if (!FTreeBox) return -1;
  if (FTreeBox->IsNameFocused()) return FTreeBox->FocusedNameIndex;
  if ((FTreeBox->NodeFocused || FTreeBox->BranchFocused) && FTreeBox->FocusIndex > 0)
    return FTreeBox->FocusIndex;
  return -1;
}

// Creates the window at most once, but resets it, rebinds its call-back and reloads its taxa on
// every call. It throws when no window maker is installed or there are no taxon names.
void TCalibrationDlg::EnsureNameSearchDlg(int nodeIndex) {
  if (!FNameSearchDlg) {
    if (!QuarvestWindowsMaker().NameSearch) throw EKestError("The Quarvest name search is not available");
    FNameSearchDlg = QuarvestWindowsMaker().NameSearch(this);
  }
  FNameSearchDlg->ResetSearch();
  FNameSearchDlg->OnNameMapped = [this](const TQuarvestTaxonData& r) { ApplyNameMapping(r); };
  const TStringList names = TaxonNames();
  if (names.Count() == 0) throw EKestError("not implemented for analysis without alignment data");
  // Node numbers start at 1 and taxon indexes at 0: node 5 selects taxon 4, while 0 or -1 (no
  // focus) falls back to taxon 0.
  FNameSearchDlg->SetTaxa(names, std::max(nodeIndex - 1, 0));
}

void TCalibrationDlg::QuarvestNameSearchActionExecute() {
  int taxon = FocusedTaxon();
  // An internal node has no name to search, so the first of its nearest tips stands in for it, or
  // tip 1 if none is returned.
  if (FTreeBox && taxon > FTreeBox->NoOfOTUs()) {
    const auto tips = FTreeBox->GetNearestTips(taxon);
    taxon = tips.empty() ? 1 : tips.front()->index;
  }
  if (FNameSearchDlg) {
    FNameSearchDlg->SelectTaxon(std::max(taxon - 1, 0));
    FNameSearchDlg->ResetSearch();
    if (!FNameSearchDlg->IsShown()) FNameSearchDlg->ShowAt(y(), x());
    return;
  }
  EnsureNameSearchDlg(taxon);
  if (!FNameSearchDlg->IsShown()) FNameSearchDlg->ShowAt(y() + 300, x() + 40);
}

void TCalibrationDlg::ApplyNameMapping(const TQuarvestTaxonData& record) {
  if (record.OtuIndex < 0) return;
  const size_t index = static_cast<size_t>(record.OtuIndex);
  // The slot number is the taxon index: a first mapping for taxon 4 grows the vector to 5 slots,
  // the other four null.
  if (FNameMappings.size() <= index) FNameMappings.resize(index + 1);
  if (!FNameMappings[index]) FNameMappings[index] = std::make_unique<TQuarvestTaxonData>();
  // Overwriting the record in place keeps its address, which the tree box holds as a raw pointer.
  // Growing the vector moves only the unique_ptrs, so those pointers stay valid too.
  FNameMappings[index]->Assign(record);
  if (FTreeBox && record.OtuIndex + 1 <= FTreeBox->NoOfOTUs()) {
    FTreeBox->SetMappedName(record.OtuIndex + 1, record.BracketedName());
    FTreeBox->SetTimeMapData(record.OtuIndex + 1, FNameMappings[index].get());
    FTreeBox->ShowMappedTreeNames = true;
    RepaintTree();
  }
}

void TCalibrationDlg::EditNcbiIdActionExecute() {
  const int tip = FocusedTaxon();
  const bool tipFocused =
      FTreeBox && (FTreeBox->IsOTUFocused() || FTreeBox->IsTipBranchFocused() || FTreeBox->IsNameFocused());
  // tipFocused already implies a tree box, so the test must come first to guard the NoOfOTUs()
  // call.
  if (!tipFocused || tip < 1 || tip > FTreeBox->NoOfOTUs()) {
    UI().ShowMessage("NCBI IDs can only be edited for leaf nodes");
    return;
  }
  std::string value;
  if (const TQuarvestTaxonData* m = NameMapping(tip - 1)) value = m->IdText();
  const std::string name = AbbreviateMiddle(FTreeBox->Node(tip)->name, 100);
  if (!UI().InputQuery("Edit NCBI Id", Format("NCBI Id for %s:", name), value)) return;
  int32_t id = 0;
  if (!TryStrToInt(Trim(value), id)) {
    UI().ShowMessage("NCBI Id must be an integer value");
    return;
  }
  if (!FNameSearchDlg) EnsureNameSearchDlg(tip);
  if (!FNameSearchDlg->IsShown()) FNameSearchDlg->ShowAt(y() + 150, x() + 25);
  // The typed number is not stored here. A mapping is recorded only when the window reports one
  // through OnNameMapped, which leads to ApplyNameMapping.
  FNameSearchDlg->SearchById(id, tip - 1);
}

// The record is destroyed last: calibration maps need it to find the taxon to drop, and the tree
// box must let go of its pointer first.
void TCalibrationDlg::ClearMapping(int taxonIndex) {
  const TQuarvestTaxonData* m = NameMapping(taxonIndex);
  if (!m) return;
  for (int i = 0; i < FCalibrations->Count(); ++i)
    if (auto* map = dynamic_cast<TQuarvestMap*>(FCalibrations->GetCalibration(i)->QuarvestMap.get()))
      map->RemoveTaxon(*m);
  if (FTreeBox && taxonIndex + 1 <= FTreeBox->NoOfOTUs()) {
    FTreeBox->SetTimeMapData(taxonIndex + 1, nullptr);
    FTreeBox->SetMappedName(taxonIndex + 1, "");
  }
  // Emptying the slot rather than erasing it keeps every other record at its taxon's index, and
  // lets ClearAllMappedNamesActionExecute loop up to a fixed size.
  FNameMappings[static_cast<size_t>(taxonIndex)].reset();
}

void TCalibrationDlg::ClearNameMapActionExecute() {
  const int tip = FocusedTaxon();
  if (!FTreeBox || tip < 1 || tip > FTreeBox->NoOfOTUs() || !NameMapping(tip - 1)) return;
  ClearMapping(tip - 1);
  RepaintTree();
}

void TCalibrationDlg::ClearAllMappedNamesActionExecute() {
  for (int i = 0; i < static_cast<int>(FNameMappings.size()); ++i) ClearMapping(i);
  RepaintTree();
}

// Returns true only when this call created the window, which the caller uses to choose its first
// position.
bool TCalibrationDlg::EnsureTimeSearchFrame() {
  bool created = false;
  if (!FTimeSearchDlg) {
    if (!QuarvestWindowsMaker().TimeSearch) throw EKestError("The Quarvest time search is not available");
    FTimeSearchDlg = QuarvestWindowsMaker().TimeSearch(this);
    FTimeSearchDlg->OnImport = [this](const TQuarvestMap& map) { ImportSearchResult(map); };
    created = true;
  }
  FTimeSearchDlg->InitForNodes(FTreeBox ? FTreeBox->GetNoOfNodes() : 0);
  if (TaxonNames().Count() == 0) throw EKestError("not implemented for analysis without alignment data");
  return created;
}

std::unique_ptr<TQuarvestMap> TCalibrationDlg::BuildTimeSearchMap() {
  if (!FTreeBox) throw EKestError("Analysis info not assigned");
  if (!FTreeBox->NodeFocused || FTreeBox->FocusIndex < 1) throw EKestError("No node is focused");
  if (FTreeBox->FocusIndex <= FTreeBox->NoOfOTUs())
    throw EKestError("Time estimates can only be searched for internal tree nodes");
  auto map = std::make_unique<TQuarvestMap>(FTreeBox->FocusIndex);
  std::vector<TQuarvestTaxonData*> records;
  FTreeBox->GetTimeMapData(FTreeBox->FocusIndex, records);
  for (TQuarvestTaxonData* r : records) {
    // This writes through the pointer into the record itself, so the new synonym outlasts the map
    // being built.
    if (!r->Species.empty()) r->Synonym = r->Species;
    map->AddTaxon(r);
  }
  return map;
}

void TCalibrationDlg::QuarvestTimeSearchActionExecute(QObject* sender) {
  if (!HasNameMappings()) {
    UI().ShowMessage(
        "The time search requires that at least 1 taxon name from each descendant lineage has been resolved. "
        "Please use the name search tool first.");
    return;
  }
  // Checked before the windows are touched, because BuildTimeSearchMap throws on the same
  // conditions instead of showing a message.
  if (!FTreeBox || !FTreeBox->NodeFocused || FTreeBox->FocusIndex <= FTreeBox->NoOfOTUs()) {
    UI().ShowMessage("Please select an internal node for the time estimate search");
    return;
  }
  const bool created = EnsureTimeSearchFrame();
  // BuildTimeSearchMap collects its records from the tree box, so the tips are pointed at the
  // current mappings first.
  for (size_t i = 0; i < FNameMappings.size(); ++i)
    if (FNameMappings[i] && static_cast<int>(i) < FTreeBox->NoOfOTUs())
      FTreeBox->SetTimeMapData(static_cast<int>(i) + 1, FNameMappings[i].get());
  const std::unique_ptr<TQuarvestMap> map = BuildTimeSearchMap();
  if (!map->HasTaxaInBothLineages()) {
    UI().ShowMessage(
        "The time search requires that at least 1 taxon name from each descendant lineage has been resolved. "
        "Please use the \"Map NCBI ID\" action on tip names first.");
    return;
  }
  // Both lineages can have mapped tips that resolve to one and the same taxon, which the lineage
  // test above lets through.
  if (map->DistinctTaxonCount() < 2) {
    UI().ShowMessage(
        "The time search requires at least 2 \"distinct\" taxa. Please use the \"Map NCBI ID\" action to "
        "update "
        "the name mappings.");
    return;
  }
  FTimeSearchDlg->AddMap(*map);
  FTimeSearchDlg->TimeSearchActionExecute(sender);
  if (!FTimeSearchDlg->IsShown()) {
    // A new window overhangs the editor's right edge by 30 pixels: with x 100, width 900 and a
    // 400-wide window, left is 630 and the right edge 1030 against 1000.
    if (created)
      FTimeSearchDlg->ShowAt(y() + 300, x() + width() - FTimeSearchDlg->Width() + 30);
    else
      FTimeSearchDlg->ShowAt(y() + 300, x());
  }
}

// The result travels as a calibration line through the ordinary import. The map is attached
// afterwards, to the calibration found at its node.
void TCalibrationDlg::ImportSearchResult(const TQuarvestMap& map) {
  TStringList lines;
  lines.Add(map.CalibrationText());
  int taken = 0;
  // A time refused for a node that keeps its old calibration leaves that calibration's map alone.
  if (!ImportCalibrations(lines, true, &taken) || taken == 0) return;
  if (TCalibrationTime* c = FCalibrations->FindByDisplayNodeId(map.NodeId)) c->QuarvestMap = map.Clone();
}

void TCalibrationDlg::TreeFocusChanged() {
  if (!FTreeBox) return;
  const int focused = FTreeBox->FocusIndex;
  if (FTimeSearchDlg && focused >= 1 && focused < FTreeBox->GetNoOfNodes()) {
    // A map the window already holds is shown again; otherwise one is built. The NodeFocused test
    // keeps BuildTimeSearchMap from throwing during a mere focus change.
    if (FTimeSearchDlg->HasMapForNode(focused)) {
      FTimeSearchDlg->ShowNode(focused);
    } else if (focused > FTreeBox->NoOfOTUs() && FTreeBox->NodeFocused) {
      const std::unique_ptr<TQuarvestMap> map = BuildTimeSearchMap();
      if (map->TaxaCount() > 0 && map->HasTaxaInBothLineages())
        FTimeSearchDlg->AddMap(*map);
      else
        FTimeSearchDlg->ShowNoData();
    }
  }
  if (FNameSearchDlg && focused >= 1 && focused <= FTreeBox->NoOfOTUs())
    FNameSearchDlg->SelectTaxon(focused - 1);
}

void TCalibrationDlg::RestoreQuarvestState() {
  if (FCalibrations->CountWithQuarvestMap() > 0) {
    EnsureTimeSearchFrame();
    for (int i = 0; i < FCalibrations->Count(); ++i)
      if (auto* map = dynamic_cast<TQuarvestMap*>(FCalibrations->GetCalibration(i)->QuarvestMap.get()))
        FTimeSearchDlg->AddMap(*map);
    EnsureNameSearchDlg(0);
  }
  for (size_t i = 0; i < FNameMappings.size(); ++i)
    if (FNameMappings[i]) {
      // ApplyNameMapping assigns into the very slot this record comes from, so it gets a copy
      // rather than a reference to its own target.
      const TQuarvestTaxonData copy = *FNameMappings[i];
      ApplyNameMapping(copy);
    }
}

}  // namespace kest
