/*
 * Collects the choice of reference, the frequency range and the reference option, and refuses to
 * close with OK while the minimum exceeds the maximum. The widgets hold the values and the
 * accessors read them directly, so after the dialog closes the caller can still query it. The
 * error label is shown by a failed OK and hidden by the next edit or the next show.
 */
#include "data/ui/SequenceIdentityOptionsDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace kest {

TSequenceIdentityOptionsDlg::TSequenceIdentityOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SequenceIdentityOptionsDlg");
  setWindowTitle("Sequence Identity Options");
  auto* layout = new QVBoxLayout(this);
  UseFirstSeqBtn = new QRadioButton("First Selected Sequence is Reference (for Major Allele)", this);
  UseFirstSeqBtn->setObjectName("UseFirstSeqBtn");
  AutoFindMajorAllele = new QRadioButton("Major Allele is Most Frequently Occuring Allele", this);
  AutoFindMajorAllele->setObjectName("AutoFindMajorAllele");
  // The two radio buttons share a parent, so Qt keeps them exclusive, and UseReference needs to
  // look at just one of them.
  AutoFindMajorAllele->setChecked(true);
  layout->addWidget(UseFirstSeqBtn);
  layout->addWidget(AutoFindMajorAllele);
  layout->addWidget(new QLabel("Minor Allele Frequency Range (0%-100%)", this));
  auto* range = new QGridLayout();
  // Each call fills two grid columns, caption then box: Min takes columns 0 and 1, Max takes 2 and
  // 3.
  const auto cutoff = [this, range](const char* name, const char* caption, int col, double value) {
    auto* edit = new QDoubleSpinBox(this);
    edit->setObjectName(name);
    edit->setRange(0, 100);
    edit->setDecimals(2);
    edit->setValue(value);
    range->addWidget(new QLabel(caption, this), 0, col);
    range->addWidget(edit, 0, col + 1);
    // Connected after setValue, so the starting values do not trigger it. ErrorMsg is read through
    // this when the signal arrives, by which time the label must exist.
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this] { ErrorMsg->hide(); });
    return edit;
  };
  ErrorMsg = new QLabel("Min cannot be greater than max value", this);
  ErrorMsg->setObjectName("ErrorMsg");
  ErrorMsg->setStyleSheet("color: red");
  ErrorMsg->hide();
  MinCutoffEdit = cutoff("MinCutoffEdit", "Min", 0, 0);
  MaxCutoffEdit = cutoff("MaxCutoffEdit", "Max", 2, 50);
  layout->addLayout(range);
  IncludeReferenceCheckbx = new QCheckBox("Use Reference Sequence in Frequency Calculation", this);
  IncludeReferenceCheckbx->setObjectName("IncludeReferenceCheckbx");
  IncludeReferenceCheckbx->setChecked(true);
  layout->addWidget(IncludeReferenceCheckbx);
  // Added after the check box, so the message appears between the options and the buttons.
  layout->addWidget(ErrorMsg);
  auto* bar = new QToolBar(this);
  bar->setObjectName("ToolBar1");
  CancelAction = bar->addAction("Cancel");
  CancelAction->setObjectName("CancelAction");
  OkAction = bar->addAction("OK");
  OkAction->setObjectName("OkAction");
  connect(CancelAction, &QAction::triggered, this, [this] { CancelBtnClick(); });
  connect(OkAction, &QAction::triggered, this, [this] { OkBtnClick(); });
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(bar);
  buttons->addStretch();
  layout->addLayout(buttons);
}

bool TSequenceIdentityOptionsDlg::UseReference() const {
  return UseFirstSeqBtn->isChecked();
}

bool TSequenceIdentityOptionsDlg::IncludeReference() const {
  return IncludeReferenceCheckbx->isChecked();
}

double TSequenceIdentityOptionsDlg::MinCutoff() const {
  return MinCutoffEdit->value();
}

double TSequenceIdentityOptionsDlg::MaxCutoff() const {
  return MaxCutoffEdit->value();
}

void TSequenceIdentityOptionsDlg::OkBtnClick() {
  // Equal limits are accepted, with a tiny tolerance for rounding: 5 and 5 passes, 5.01 and 5 does
  // not.
  if (MinCutoff() <= MaxCutoff() || std::fabs(MinCutoff() - MaxCutoff()) <= 1e-12) {
    accept();
    return;
  }
  ErrorMsg->setText("Min cutoff value cannot be greater than the max cutoff value");
  ErrorMsg->show();
}

void TSequenceIdentityOptionsDlg::CancelBtnClick() {
  reject();
}

// A message left from an earlier refused OK must not greet the user when the dialog is shown
// again.
void TSequenceIdentityOptionsDlg::showEvent(QShowEvent* event) {
  ErrorMsg->hide();
  QDialog::showEvent(event);
}

}  // namespace kest
