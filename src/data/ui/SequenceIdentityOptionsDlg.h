#pragma once
// The options of grouping identical sequences: how the major allele is chosen, the range of minor-allele
// frequencies that makes a site count, and whether the reference counts in the frequencies.
#include <QDialog>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace kest {

class TSequenceIdentityOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSequenceIdentityOptionsDlg(QWidget* parent = nullptr);

  bool UseReference() const;
  bool IncludeReference() const;
  // Percent.
  double MinCutoff() const;
  double MaxCutoff() const;

  void OkBtnClick();
  void CancelBtnClick();

  QRadioButton* UseFirstSeqBtn;
  QRadioButton* AutoFindMajorAllele;
  QDoubleSpinBox* MinCutoffEdit;
  QDoubleSpinBox* MaxCutoffEdit;
  QCheckBox* IncludeReferenceCheckbx;
  QLabel* ErrorMsg;
  QAction* OkAction;
  QAction* CancelAction;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace kest
