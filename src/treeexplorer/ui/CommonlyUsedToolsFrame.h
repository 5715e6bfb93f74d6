/*
 * Declares the frame with its controls public, so that the owning window can connect and read them
 * directly. The search state and the OnFindNext callback link it to the code that does the
 * searching.
 */
#pragma once
// "Commonly Used": the most used switches, the node information shown, the tip-name search and the base
// font. It cannot be collapsed.
#include <functional>
#include <string>

#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace kest {

class TCommonlyUsedToolsFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TCommonlyUsedToolsFrame(QWidget* owner);
  // Header clicks and a collapsed start in TFrameUtils end in this call, so the empty body keeps
  // the frame open whatever asks for the change.
  void ToggleCollapsed() override {}

  QFrame* Panel3;
  QLineEdit* SearchTipNamesEdit;
  QAction* FindNextAction;
  QToolButton* FindNextButton;
  QLabel* SearchResultsLabel;
  QFrame* Panel5;
  QRadioButton* BootstrapsRadioBtn;
  QRadioButton* SiteCoverageRadioBtn;
  QRadioButton* NodeIdsRadioBtn;
  QRadioButton* NoneRadioButton;
  QFrame* Panel6;
  QCheckBox* BranchLengthsChbox;
  QCheckBox* CaptionChbox;
  QCheckBox* ScaleBarChbox;
  QCheckBox* TipImagesChbox;
  QCheckBox* GroupNamesChbox;
  QCheckBox* ShowAncestorsChbox;
  QSpinBox* AncestorsSiteSpinEdit;
  QLabel* AncStatesSiteLabel;
  QFrame* Panel4;
  QToolButton* ToolButton1;
  QLabel* FontNameLabel;
  QSpinBox* FontSizeSpinEdit;
  QFrame* Panel7;
  QSpinBox* TreeWidthUpDown;
  QSpinBox* TaxonSeparationUpDown;
  QLabel* TopologyOnlyLabel;
  QLabel* HorizAutoSizeLabel;
  QLabel* VertAutoSizeLabel;

  // Cleared when the search box is emptied or a search reports no match.
  std::string LastSearchText;
  int LastNumMatches = 0, LastFocusedMatch = 0;
  // May be unset; both callers test it first. The sender is FindNextAction for a search and
  // SearchTipNamesEdit when its text was emptied.
  std::function<void(QObject* sender)> OnFindNext;

  void FindNextActionExecute(QObject* sender);
  void SearchTipNamesEditChange();
  void SetSearchResults(int numMatches, int focusedMatch);
  QString GetStatsDisplayName() const;
  bool IsStatsRadioButton(const QObject* sender) const;
  // Pass the total height of the added tool rows, not the height of the last one.
  void AdjustHeight(int toolRowsHeight);
  void FontNameLabelClick();

 protected:
  // Watches the font size box, the font name label and the search box.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kest
