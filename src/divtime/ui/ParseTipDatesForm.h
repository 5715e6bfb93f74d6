#pragma once
// The dialog in which the user says how sampling dates are written in the taxon labels; it runs the
// tip-date finder it is given and previews, per label, the date found and its height below the latest tip.
#include <QDialog>

#include "core/StringList.h"
#include "data/TipDatesFinder.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTableWidget;
class QToolBar;

namespace kest {

class TParseTipDatesForm : public QDialog {
  Q_OBJECT
 public:
  explicit TParseTipDatesForm(QWidget* parent = nullptr);
  ~TParseTipDatesForm() override;

  // Neither is owned; both outlive the dialog.
  void SetFinder(TTipDatesFinder* finder);
  void SetLabels(const TStringList* labels);
  void UpdateTipDates();
  double MaxDecimalYear() const { return FMaxDecimalYear; }
  QString StatusText() const;

  QRadioButton *IsNumberBtn, *IsDateBtn, *PositionBtn, *DelimitedBtn;
  QSpinBox* DigitsEdit;
  QLineEdit *DateFormatEdit, *DelimiterEdit;
  QPushButton *ApplyDateBtn, *ApplyDelimBtn;
  QComboBox* PositionComboBox;
  QTableWidget* TipDatesDrawGrid;
  QStatusBar* StatusBar1;
  QToolBar* ToolBar1;
  QAction *CancelAction, *SaveAction;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FillGrid();
  void ApplyDateButtonState();
  void ApplyDelimButtonState();
  // Runs body with Updating set, unless it is set already.
  template <class F>
  void Guarded(F body);
  void RestoreSettings();
  void SaveSettings();

  TTipDatesFinder* Finder = nullptr;
  const TStringList* Labels = nullptr;
  double FMaxDecimalYear = 0;
  TTipDateList Results;
  bool Updating = false;
};

}  // namespace kest
