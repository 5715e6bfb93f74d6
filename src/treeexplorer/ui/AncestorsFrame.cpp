/*
 * Builds the panel that controls how ancestral states are shown, which site is current and what is
 * exported. The site box shows site numbers, while the frame tracks a position in FSites, so
 * SetSites has to supply the list before SetSiteIndex or StepToSite has any effect. SetSiteIndex
 * writes the box and raises FUpdatingSite while doing so, which lets a change made by code be told
 * from one made by the user.
 */
#include "treeexplorer/ui/AncestorsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <climits>

#include "analysis/ui/DeveloperConsole.h"

namespace kest {

TAncestorsFrame::TAncestorsFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Ancestors")) {
  setObjectName(QStringLiteral("AncestorsFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  AncShowAllRadioBtn = new QRadioButton(QStringLiteral("Show All"), p);
  AncShowAllRadioBtn->setChecked(true);
  AncMostProbableRadioBtn = new QRadioButton(QStringLiteral("Show Most Probable"), p);
  AncHideAmbiguousRadioBtn = new QRadioButton(QStringLiteral("Hide Ambiguous"), p);
  AncShowNoneRadioBtn = new QRadioButton(QStringLiteral("None"), p);
  AncExtendedCharsCheckBx = new QCheckBox(QStringLiteral("Extended Character Format"), p);
  AncFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  AncStateFontSizeSpinEdit = NewSpinEdit(p, 6, 96, 7);
  // The wide range is provisional: SetSites narrows it to the first and last site of the list.
  AncSiteNumSpinEdit = NewSpinEdit(p, 1, INT_MAX, 1);
  PrevChangeBtn = new QToolButton(p);
  PrevChangeBtn->setText(QStringLiteral("<"));
  PrevChangeBtn->setToolTip(
      QStringLiteral("Jump to the previous site with ancestral state change for the selected branch"));
  PrevChangeBtn->setProperty("imageIndex", 95);
  NextChangeBtn = new QToolButton(p);
  NextChangeBtn->setText(QStringLiteral(">"));
  NextChangeBtn->setToolTip(
      QStringLiteral("Jump to the next site with ancestral state change for the selected branch"));
  NextChangeBtn->setProperty("imageIndex", 94);
  AncExportComboBx = NewDropDownList(p, {"Most Probable", "Current Site Ancestors", "All Site Ancestors",
                                         "Changes List", "Detailed Text Export"});
  AncExportSpeedBtn = new QToolButton(p);
  AncExportSpeedBtn->setText(QStringLiteral("Export"));
  AncExportSpeedBtn->setProperty("imageIndex", 125);
  for (QWidget* w :
       {static_cast<QWidget*>(AncShowAllRadioBtn), static_cast<QWidget*>(AncMostProbableRadioBtn),
        static_cast<QWidget*>(AncHideAmbiguousRadioBtn), static_cast<QWidget*>(AncShowNoneRadioBtn),
        static_cast<QWidget*>(AncExtendedCharsCheckBx), static_cast<QWidget*>(AncFontBtn)})
    AddFormRow(g, {}, w);
  AddFormRow(g, QStringLiteral("Font Size"), AncStateFontSizeSpinEdit);
  AddFormRow(g, QStringLiteral("Site # "),
             NewControlRow(p, {AncSiteNumSpinEdit, PrevChangeBtn, NextChangeBtn}, AncSiteNumSpinEdit));
  AddFormRow(g, {}, NewControlRow(p, {AncExportComboBx, AncExportSpeedBtn}, AncExportComboBx));
  FitHeight();
  AncSiteNumSpinEdit->installEventFilter(this);
  // The text field inside the spin box is a widget of its own and receives its own mouse presses,
  // so a filter on the box alone would miss clicks on the number.
  if (auto* edit = AncSiteNumSpinEdit->findChild<QLineEdit*>()) edit->installEventFilter(this);
}

bool TAncestorsFrame::eventFilter(QObject* watched, QEvent* event) {
  // A press lands on the text or on the arrows, never on both; keys and focus belong to the box itself.
  if (event->type() == QEvent::MouseButtonPress)
    AncSiteNumSpinEditClick();
  else if (watched == AncSiteNumSpinEdit && event->type() == QEvent::KeyPress)
    AncSiteNumSpinEditKeyDown();
  else if (watched == AncSiteNumSpinEdit && event->type() == QEvent::FocusIn)
    AncSiteNumSpinEditEnter();
  else if (watched == AncSiteNumSpinEdit && event->type() == QEvent::FocusOut)
    AncSiteNumSpinEditExit();
  // The event is only observed and still goes on to the base class, so typing, clicking and focus
  // work as usual.
  return TCollapsibleFrame::eventFilter(watched, event);
}

void TAncestorsFrame::AncSiteNumSpinEditClick() {
  WriteToDevConsole("spin edit click", false);
}

void TAncestorsFrame::AncSiteNumSpinEditExit() {
  WriteToDevConsole("spin edit exit", false);
}

void TAncestorsFrame::AncSiteNumSpinEditKeyDown() {
  WriteToDevConsole("spin edit key down", false);
}

void TAncestorsFrame::SetSites(const std::vector<int>& sites) {
  FSites.clear();
  // An empty list leaves the box's range alone and turns SetSiteIndex and StepToSite into calls
  // that do nothing.
  if (sites.empty()) return;
  FSites = sites;
  // The ends of the list serve as minimum and maximum, so the sites must be in ascending order.
  // With sites 3, 7 and 12 the box accepts 3 to 12, including numbers such as 5 that are not in
  // the list; StepToSite deals with those.
  AncSiteNumSpinEdit->setRange(FSites.front(), FSites.back());
}

void TAncestorsFrame::SetSiteIndex(int index) {
  if (FSites.empty()) return;
  // The index is a position in FSites, not a site number, and is checked before it is used to read
  // the list.
  CheckSiteIndex(index, static_cast<int>(FSites.size()));
  FUpdatingSite = true;
  // Clears the flag on every way out, also when a handler of the value change throws. It sets
  // false rather than the earlier value, so a flag raised through SetUpdatingSite is down as well
  // after this call.
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{FUpdatingSite};
  AncSiteNumSpinEdit->setValue(FSites[static_cast<size_t>(index)]);
  // Stored after setValue, so handlers that run during the change still see the previous index.
  FSiteIndex = index;
}

int TAncestorsFrame::StepToSite(int siteNumber) {
  if (FSites.empty()) return FSiteIndex;
  const int index = StepToSiteIndex(FSites, FSiteIndex, siteNumber);
  // The second test covers a number that is not in the list. With sites 3, 7 and 12 and index 1
  // current, if a typed 8 resolves to index 1 again, the index has not changed but the box shows
  // 8; SetSiteIndex puts 7 back.
  if (index != FSiteIndex || FSites[static_cast<size_t>(index)] != siteNumber) SetSiteIndex(index);
  return FSiteIndex;
}

void TAncestorsFrame::SetUpdatingSite(bool value) {
  if (FUpdatingSite != value) FUpdatingSite = value;
}

int TAncestorsFrame::GetDisplayMode() const {
  if (AncShowAllRadioBtn->isChecked()) return 0;
  if (AncMostProbableRadioBtn->isChecked()) return 1;
  if (AncHideAmbiguousRadioBtn->isChecked()) return 2;
  if (AncShowNoneRadioBtn->isChecked()) return 3;
  // Radio buttons under one parent exclude each other and the constructor checks the first, so
  // this is only a fallback.
  return -1;
}

void TAncestorsFrame::EnableStateControls(bool enabled, bool isML) {
  AncShowAllRadioBtn->setEnabled(enabled);
  AncHideAmbiguousRadioBtn->setEnabled(enabled);
  AncShowNoneRadioBtn->setEnabled(enabled);
  // The most probable state is offered only for likelihood results and the extended format only
  // for the others, so these two are never enabled together. Disabling a button does not uncheck
  // it, and GetDisplayMode keeps its answer.
  AncMostProbableRadioBtn->setEnabled(enabled && isML);
  AncExtendedCharsCheckBx->setEnabled(enabled && !isML);
}

void TAncestorsFrame::SetExportTypes(bool parsimony) {
  // Clearing and refilling the list would otherwise signal index changes for a half-filled box.
  // The block lasts until the function returns, so the reset to the first entry is silent too.
  const QSignalBlocker block(AncExportComboBx);
  AncExportComboBx->clear();
  for (const std::string& t : AncStatesExportTexts(parsimony))
    AncExportComboBx->addItem(QString::fromStdString(t));
  AncExportComboBx->setCurrentIndex(0);
}

TAncStatesExportType TAncestorsFrame::GetExportType() const {
  // The type is found from the text shown, not from the position, so entries may be reordered, but
  // each text must stay one that AncStatesExportTypeOf recognises.
  return AncStatesExportTypeOf(AncExportComboBx->currentText().toStdString());
}

}  // namespace kest
