#pragma once
// "Ancestors": how ancestral states are shown, which of the selectable sites is shown, stepping between
// state changes and the exports. The frame keeps the selectable sites and the index of the shown one.
#include <vector>

#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kest {

class TAncestorsFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TAncestorsFrame(QWidget* owner);
  QRadioButton* AncShowAllRadioBtn;
  QRadioButton* AncMostProbableRadioBtn;
  QRadioButton* AncHideAmbiguousRadioBtn;
  QRadioButton* AncShowNoneRadioBtn;
  QCheckBox* AncExtendedCharsCheckBx;
  QPushButton* AncFontBtn;
  QSpinBox* AncStateFontSizeSpinEdit;
  QSpinBox* AncSiteNumSpinEdit;
  QToolButton* PrevChangeBtn;
  QToolButton* NextChangeBtn;
  QComboBox* AncExportComboBx;
  QToolButton* AncExportSpeedBtn;

  void SetSites(const std::vector<int>& sites);
  // Raises for an index outside the sites, which then stay as they were.
  void SetSiteIndex(int index);
  int StepToSite(int siteNumber);
  void SetUpdatingSite(bool value);
  bool UpdatingSite() const { return FUpdatingSite; }
  int SiteIndex() const { return FSiteIndex; }
  const std::vector<int>& Sites() const { return FSites; }
  int GetDisplayMode() const;
  void EnableStateControls(bool enabled, bool isML);
  void SetExportTypes(bool parsimony);
  TAncStatesExportType GetExportType() const;

  // Developer trace of the site box: a line in the developer console for a click, a key and leaving it.
  void AncSiteNumSpinEditClick();
  void AncSiteNumSpinEditEnter() {}
  void AncSiteNumSpinEditExit();
  void AncSiteNumSpinEditKeyDown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> FSites;
  int FSiteIndex = 0;
  bool FUpdatingSite = false;
};

}  // namespace kest
