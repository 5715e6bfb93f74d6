/*
 * Builds a frame of stacked panels for searching tip names, choosing node information, switching
 * display elements and setting fonts and sizes. Searching is left to the OnFindNext callback: the
 * button, the Enter key and an emptied search box lead to it, and SetSearchResults brings the
 * outcome back to the label. The panels are marked as bottom-aligned, so tool rows added later
 * through TFrameUtils go above them. The height is not measured by FitHeight but summed in
 * AdjustHeight, which has to be called again once such rows are added.
 */
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kest {

namespace {
// Returns the panel and hands its grid back through the reference. The bottom mark is what
// TFrameUtils::AddRow looks for when it picks the place of a new row.
QFrame* BottomPanel(QWidget* body, QGridLayout*& grid) {
  QFrame* panel = NewPanel(body);
  MarkBottomAligned(panel);
  grid = new QGridLayout(panel);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(3);
  return panel;
}
}  // namespace

TCommonlyUsedToolsFrame::TCommonlyUsedToolsFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Commonly Used"), 20, false) {
  setObjectName(QStringLiteral("CommonlyUsedToolsFrame"));
  // The arrow would have no use, since ToggleCollapsed does nothing in this class.
  Image1->hide();
  // Reused for each panel: BottomPanel points it at the new grid, so a panel's widgets must be
  // added before the next call.
  QGridLayout* g;
  Panel3 = BottomPanel(Panel2, g);
  g->addWidget(new QLabel(QStringLiteral("Find Tip Names"), Panel3), 0, 0, 1, 2);
  SearchTipNamesEdit = new QLineEdit(Panel3);
  FindNextAction = new QAction(QStringLiteral("Find &Next"), this);
  FindNextAction->setToolTip(QStringLiteral("Search tip names"));
  FindNextAction->setProperty("imageIndex", 2);
  FindNextButton = new QToolButton(Panel3);
  FindNextButton->setDefaultAction(FindNextAction);
  SearchResultsLabel = new QLabel(QStringLiteral("0 matches found"), Panel3);
  SearchResultsLabel->setWordWrap(true);
  g->addWidget(SearchTipNamesEdit, 1, 0);
  g->addWidget(FindNextButton, 1, 1);
  g->addWidget(SearchResultsLabel, 2, 0, 1, 2);

  Panel5 = BottomPanel(Panel2, g);
  g->addWidget(new QLabel(QStringLiteral("Node Information"), Panel5), 0, 0, 1, 2);
  BootstrapsRadioBtn = new QRadioButton(QStringLiteral("Node Stats"), Panel5);
  SiteCoverageRadioBtn = new QRadioButton(QStringLiteral("Site Coverage"), Panel5);
  NodeIdsRadioBtn = new QRadioButton(QStringLiteral("Node IDs"), Panel5);
  NoneRadioButton = new QRadioButton(QStringLiteral("&None"), Panel5);
  // The four buttons share Panel5 as parent and so exclude each other. With this one checked from
  // the start, GetStatsDisplayName begins with "nothing".
  NoneRadioButton->setChecked(true);
  g->addWidget(BootstrapsRadioBtn, 1, 0);
  g->addWidget(SiteCoverageRadioBtn, 1, 1);
  g->addWidget(NodeIdsRadioBtn, 2, 0);
  g->addWidget(NoneRadioButton, 2, 1);

  Panel6 = BottomPanel(Panel2, g);
  BranchLengthsChbox = new QCheckBox(QStringLiteral("&Branch Lengths"), Panel6);
  CaptionChbox = new QCheckBox(QStringLiteral("&Caption"), Panel6);
  ScaleBarChbox = new QCheckBox(QStringLiteral("&Scale Bar"), Panel6);
  TipImagesChbox = new QCheckBox(QStringLiteral("Tip &Images"), Panel6);
  GroupNamesChbox = new QCheckBox(QStringLiteral("&Group Names"), Panel6);
  ShowAncestorsChbox = new QCheckBox(QStringLiteral("Show Ancestors"), Panel6);
  AncestorsSiteSpinEdit = NewSpinEdit(Panel6, 1, 1000000000, 1);
  AncStatesSiteLabel = new QLabel(QStringLiteral("Site#"), Panel6);
  g->addWidget(BranchLengthsChbox, 0, 0);
  g->addWidget(CaptionChbox, 0, 1);
  g->addWidget(ScaleBarChbox, 1, 0);
  g->addWidget(TipImagesChbox, 1, 1);
  g->addWidget(GroupNamesChbox, 2, 0);
  g->addWidget(ShowAncestorsChbox, 3, 0);
  // Puts label and spin box into a single grid cell; the spin box takes the spare width.
  QWidget* site = NewControlRow(Panel6, {AncStatesSiteLabel, AncestorsSiteSpinEdit}, AncestorsSiteSpinEdit);
  g->addWidget(site, 3, 1);

  Panel4 = BottomPanel(Panel2, g);
  ToolButton1 = new QToolButton(Panel4);
  ToolButton1->setText(QStringLiteral("&Base Font"));
  ToolButton1->setToolTip(QStringLiteral("Set global font properties for all tree elements"));
  ToolButton1->setProperty("imageIndex", 51);
  FontNameLabel = new QLabel(QStringLiteral("Font Name..."), Panel4);
  // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into a click.
  FontNameLabel->installEventFilter(this);
  FontSizeSpinEdit = NewSpinEdit(Panel4, 0, 1000, 0);
  FontSizeSpinEdit->installEventFilter(this);
  g->addWidget(ToolButton1, 0, 0);
  g->addWidget(FontNameLabel, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Font Size"), Panel4), 1, 0);
  g->addWidget(FontSizeSpinEdit, 1, 1);

  Panel7 = BottomPanel(Panel2, g);
  TreeWidthUpDown = NewSpinEdit(Panel7, 0, 1000000, 0, 10);
  TaxonSeparationUpDown = NewSpinEdit(Panel7, 0, 1000000, 0, 5);
  g->addWidget(new QLabel(QStringLiteral("Tree Width"), Panel7), 0, 0);
  g->addWidget(TreeWidthUpDown, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Taxon Separation"), Panel7), 1, 0);
  g->addWidget(TaxonSeparationUpDown, 1, 1);

  TopologyOnlyLabel = new QLabel(QStringLiteral("Topology Only"), Panel2);
  HorizAutoSizeLabel = new QLabel(QStringLiteral("Auto-fit Horizontally"), Panel2);
  VertAutoSizeLabel = new QLabel(QStringLiteral("Auto-fit Vertically"), Panel2);
  // These labels are in no layout and stay hidden until a tool row takes them over.
  for (QLabel* l : {TopologyOnlyLabel, HorizAutoSizeLabel, VertAutoSizeLabel}) l->hide();
  // This order, not the panel numbers, sets the sequence from top to bottom.
  for (QFrame* panel : {Panel3, Panel5, Panel6, Panel4, Panel7}) BodyLayout()->addWidget(panel);

  // The callback is looked up at the time of the click, so OnFindNext may be assigned after
  // construction.
  connect(FindNextAction, &QAction::triggered, this, [this] { FindNextActionExecute(FindNextAction); });
  connect(SearchTipNamesEdit, &QLineEdit::textChanged, this, [this] { SearchTipNamesEditChange(); });
  SearchTipNamesEdit->installEventFilter(this);
  // No tool rows exist yet, so the height covers the panels alone.
  AdjustHeight(0);
}

void TCommonlyUsedToolsFrame::FindNextActionExecute(QObject* sender) {
  if (OnFindNext) OnFindNext(sender);
}

// Any edit makes the shown match count stale, so it is cleared at once. Emptying the box also
// forgets the last search and runs the callback with the edit as sender, which lets the handler
// tell this from a request for the next match.
void TCommonlyUsedToolsFrame::SearchTipNamesEditChange() {
  if (!SearchResultsLabel->text().isEmpty()) SearchResultsLabel->clear();
  if (SearchTipNamesEdit->text().isEmpty()) {
    LastSearchText.clear();
    if (OnFindNext) OnFindNext(SearchTipNamesEdit);
  }
}

void TCommonlyUsedToolsFrame::SetSearchResults(int numMatches, int focusedMatch) {
  LastNumMatches = numMatches;
  LastFocusedMatch = focusedMatch;
  // After a search without matches, the same text counts as a new search.
  if (numMatches < 1) LastSearchText.clear();
  SearchResultsLabel->setText(QString::fromStdString(SearchResultsText(numMatches, focusedMatch)));
}

QString TCommonlyUsedToolsFrame::GetStatsDisplayName() const {
  if (BootstrapsRadioBtn->isChecked()) return QStringLiteral("Frequency");
  if (SiteCoverageRadioBtn->isChecked()) return QStringLiteral("Site Coverage");
  if (NodeIdsRadioBtn->isChecked()) return QStringLiteral("Node IDs");
  // Reached when the None button is checked.
  return QStringLiteral("nothing");
}

// Compares addresses only, so any object may be passed; null gives false.
bool TCommonlyUsedToolsFrame::IsStatsRadioButton(const QObject* sender) const {
  return sender && (sender == BootstrapsRadioBtn || sender == SiteCoverageRadioBtn ||
                    sender == NodeIdsRadioBtn || sender == NoneRadioButton);
}

// Takes the summed height of the tool rows above the panels. With rows of 60, panels of 400
// together and a header of 20, the body becomes 60 + 20 + 400 = 480 and the frame 500. Panel2 gets
// a fixed height here, and BodyGrew changes just the frame, so without a new call the body would
// stay too short for added rows.
void TCommonlyUsedToolsFrame::AdjustHeight(int toolRowsHeight) {
  int body = toolRowsHeight + 20;
  for (QFrame* panel : {Panel3, Panel4, Panel5, Panel6, Panel7}) body += panel->sizeHint().height();
  Panel2->setFixedHeight(body);
  SetFrameHeight(Panel1->height() + body);
}

void TCommonlyUsedToolsFrame::FontNameLabelClick() {
  // Goes through the button, so the label does the same as the button and does nothing while the
  // button is disabled.
  ToolButton1->click();
}

bool TCommonlyUsedToolsFrame::eventFilter(QObject* watched, QEvent* event) {
  // Swallows the wheel so that scrolling with the pointer over the box does not change the font
  // size. Accepting the event also keeps it from going on to the parent.
  if (watched == FontSizeSpinEdit && event->type() == QEvent::Wheel) {
    event->accept();
    return true;
  }
  if (watched == FontNameLabel && event->type() == QEvent::MouseButtonRelease) {
    FontNameLabelClick();
    return true;
  }
  // Return and the keypad's Enter start a search. The event is not consumed but goes on to the
  // base class.
  if (watched == SearchTipNamesEdit && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) FindNextButton->click();
  }
  return TCollapsibleFrame::eventFilter(watched, event);
}

}  // namespace kest
