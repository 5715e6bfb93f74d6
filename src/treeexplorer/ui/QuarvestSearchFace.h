#pragma once
// What the calibration editor needs of the Quarvest windows: the name search that maps a tip to an NCBI
// taxon, and the time search (a window hosting its frame) that offers time estimates for a node. The
// Quarvest client installs the maker; until then the editor says the search is not available.
#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "external/QuarvestMap.h"

class QObject;
class QWidget;

namespace kest {

class IQuarvestNameSearch {
 public:
  virtual ~IQuarvestNameSearch() = default;
  // Clears the search state and shows "Select a \"Target Sequence\" and \"Search\" by name or ID".
  virtual void ResetSearch() = 0;
  virtual void SetTaxa(const TStringList& taxonNames, int taxonIndex) = 0;
  virtual void SelectTaxon(int taxonIndex) = 0;
  virtual void SearchById(int32_t ncbiId, int taxonIndex) = 0;
  virtual void ShowAt(int top, int left) = 0;
  virtual bool IsShown() const = 0;
  virtual void Hide() = 0;
  // Called with the record the user chose.
  std::function<void(const TQuarvestTaxonData&)> OnNameMapped;
};

class IQuarvestTimeSearch {
 public:
  virtual ~IQuarvestTimeSearch() = default;
  virtual void InitForNodes(int numberOfNodes) = 0;
  virtual bool HasMapForNode(int nodeNumber) const = 0;
  virtual void ShowNode(int nodeNumber) = 0;
  // Stores the map under its node (copying into one held there), shows it and enables calibrating.
  virtual void AddMap(const TQuarvestMap& map) = 0;
  // Shows "No data available for the selected node.".
  virtual void ShowNoData() = 0;
  virtual void TimeSearchActionExecute(QObject* sender) = 0;
  virtual void ShowAt(int top, int left) = 0;
  virtual bool IsShown() const = 0;
  virtual void Hide() = 0;
  virtual int Width() const = 0;
  // Called with the map whose time the user chose.
  std::function<void(const TQuarvestMap&)> OnImport;
};

struct TQuarvestWindowsMaker {
  std::function<std::unique_ptr<IQuarvestNameSearch>(QWidget* popupParent)> NameSearch;
  std::function<std::unique_ptr<IQuarvestTimeSearch>(QWidget* popupParent)> TimeSearch;
};
// Installs the maker (an empty one removes it); returns the previous one.
TQuarvestWindowsMaker SetQuarvestWindowsMaker(TQuarvestWindowsMaker maker);
const TQuarvestWindowsMaker& QuarvestWindowsMaker();

}  // namespace kest
