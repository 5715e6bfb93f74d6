/*
 * Passes a typed text to the tree display and reports how many labels matched. The Next action,
 * the Return key, Cancel and an emptied edit box all end in Search, the one place that calls the
 * display. LastSearchText and FocusedMatch carry the state between calls: the first tells a new
 * query from a repeated one, the second is the match to step on from. Until the opener sets Tree,
 * Search only remembers the text.
 */
#include "core/ui/FindDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/PascalRtl.h"
#include "treedraw/TreeLabelSearch.h"

namespace kest {

TFindDlg::TFindDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindDlg"));
  setWindowTitle(QStringLiteral("Find Taxon Name"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* queryRow = new QHBoxLayout;
  SearchLbl = new QLabel(QStringLiteral("Search For:"), this);
  TaxaNameEdit = new QLineEdit(this);
  TaxaNameEdit->setObjectName(QStringLiteral("TaxaNameEdit"));
  TaxaNameEdit->setMinimumWidth(220);
  SearchLbl->setBuddy(TaxaNameEdit);
  queryRow->addWidget(SearchLbl);
  queryRow->addWidget(TaxaNameEdit, 1);
  layout->addLayout(queryRow);

  auto* controls = new QHBoxLayout;
  ContainsTermBtn = new QRadioButton(QStringLiteral("Contains ..."), this);
  ContainsTermBtn->setObjectName(QStringLiteral("ContainsTermBtn"));
  StartsWithTermBtn = new QRadioButton(QStringLiteral("Starts with ..."), this);
  StartsWithTermBtn->setObjectName(QStringLiteral("StartsWithTermBtn"));
  // Radio buttons under one parent exclude each other, so Search needs to read only this one.
  ContainsTermBtn->setChecked(true);
  controls->addWidget(ContainsTermBtn, 0, Qt::AlignTop);
  controls->addWidget(StartsWithTermBtn, 0, Qt::AlignTop);
  controls->addStretch();
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  CancelAction =
      ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"));
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  NextAction = ToolBar1->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Next"));
  NextAction->setObjectName(QStringLiteral("NextAction"));
  controls->addWidget(ToolBar1, 0, Qt::AlignTop);
  layout->addLayout(controls);

  ResultsInfoLabel = new QLabel(QStringLiteral("0 matches found"), this);
  ResultsInfoLabel->setObjectName(QStringLiteral("ResultsInfoLabel"));
  layout->addWidget(ResultsInfoLabel);

  connect(NextAction, &QAction::triggered, this, [this] { SearchBitBtnClick(); });
  connect(CancelAction, &QAction::triggered, this, [this] { BitBtn1Click(); });
  connect(TaxaNameEdit, &QLineEdit::returnPressed, this, [this] { SearchBitBtnClick(); });
  connect(TaxaNameEdit, &QLineEdit::textChanged, this, [this] { TaxaNameEditChange(); });
  ResultsInfoLabel->clear();
}

// Search reads the flag on each call, so the kind of label can be switched while the window is
// open.
void TFindDlg::SetSearchNodeLabels(bool on) {
  if (on == FSearchNodeLabels) return;
  FSearchNodeLabels = on;
  setWindowTitle(on ? QStringLiteral("Find Labelled Node") : QStringLiteral("Find Taxon Name"));
}

// Focus is set on each showing because the modeless window can be closed and shown again, and
// typing should then start at once.
void TFindDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  TaxaNameEdit->setFocus();
}

// With LastSearchText empty, "ab" is a new query; asking for "ab" again is not, and the display
// goes on from FocusedMatch.
void TFindDlg::Search(const std::string& query) {
  const bool isNew = CompareText(query, LastSearchText) != 0;
  LastSearchText = query;
  if (!Tree) return;
  // The display gets a copy; FocusedMatch takes it back only when something matched.
  int focused = FocusedMatch;
  const bool contains = ContainsTermBtn->isChecked();
  const int count = FSearchNodeLabels ? Tree->FindNodeLabel(query, contains, focused, isNew, true)
                                      : Tree->FindTaxonName(query, contains, focused, isNew, true);
  if (count < 1) {
    ResultsInfoLabel->clear();
    // Forgetting the failed text makes the same query count as new when it is tried again.
    LastSearchText.clear();
    return;
  }
  MatchCount = count;
  FocusedMatch = focused;
  // In Pascal's Format, n takes a floating-point value, hence the casts, and .0 leaves out the
  // decimals.
  ResultsInfoLabel->setText(
      count == 1 ? QStringLiteral("1 match found")
                 : QString::fromStdString(Format("Focused on #%.0n of %.0n matches found",
                                                 static_cast<double>(focused), static_cast<double>(count))));
}

void TFindDlg::SearchBitBtnClick() {
  Search(TaxaNameEdit->text().toStdString());
}

// The empty query leaves LastSearchText empty, so the first search after the window is shown again
// is a new one.
void TFindDlg::BitBtn1Click() {
  Search("");
  close();
}

// The shown count belonged to the previous text. A changed text waits for Next or Return, but an
// emptied box sends the empty query at once.
void TFindDlg::TaxaNameEditChange() {
  ResultsInfoLabel->clear();
  if (TaxaNameEdit->text().isEmpty()) {
    LastSearchText.clear();
    Search("");
  }
}

}  // namespace kest
