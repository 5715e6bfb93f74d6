#pragma once
// The allele-frequency viewer: loci x populations in a grid of frequencies or p-value texts, check boxes
// that choose the populations in use, and the three population-genetics analyses on the chosen data.
#include <QDialog>
#include <QMainWindow>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

#include "tumour/AlleleFreqStats.h"

class QAction;
class QCheckBox;
class QEvent;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QLabel;
class QTableView;
class QToolBar;

namespace kest {

class TAlleleFreqGridModel;
class TGridColumnSizer;

class TAlleleFreqDispForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TAlleleFreqDispForm(QWidget* owner = nullptr);
  ~TAlleleFreqDispForm() override;

  void SetFileName(const std::string& fileName) { FileName = fileName; }
  // The given fields, set by the opener before the window is shown.
  void SetData(bool genotypeData, char missingSymbol, std::vector<TOtuInfo*> pops,
               std::vector<std::unique_ptr<TLocusInfo>> loci, std::unique_ptr<TPopulationFrequencies> table);

  // The first activation's set-up (runs once).
  void Initialize();
  void UpdateActions();
  void UpdateFirstColumnWidth();
  // The text a data or heading cell shows ("" for the population column).
  std::string CellText(int col, int row) const;
  // The data column's locus and allele, the row's population; -1 outside.
  int PopulationOfRow(int row) const;
  // The check-box image of a population row, in viewport coordinates.
  QRect CheckBoxRect(int row) const;
  void DrawCell(QPainter& painter, const QRect& rect, int col, int row, bool selected, bool focused) const;
  void FlipPopulation(int row);
  void ShowOnlySelectedActionExecute();
  void ShowFrequencies(bool frequencies);
  void ChangeFontActionExecute();
  void WithinPopulationsActionExecute();
  void AmongPopulationsActionExecute();
  void MultiLocusActionExecute();

  std::string FileName;
  std::vector<int32_t> ColumnLoci, ColumnAlleles, DisplayedRows;
  bool IsInitialized = false;
  int32_t MaxPopNameLength = 0, MaxLocusNameLength = 0, DigitWidth = 0;
  QPixmap CheckedBitmap, UncheckedBitmap;
  char MissingSymbol = '?';
  int32_t NumPops = -1;
  int32_t Decimals = 3;
  TAlleleFreqData Data;

  QTableView* DataGrid = nullptr;
  TGridColumnSizer* ColumnSizer = nullptr;
  QLabel* FileNamePanel = nullptr;
  QAction* PValuesAction = nullptr;
  QAction* FrequenciesAction = nullptr;
  QAction* ShowOnlySelectedAction = nullptr;
  QAction* ChangeFontAction = nullptr;
  QAction* WithinPopAction = nullptr;
  QAction* AmongPopAction = nullptr;
  QAction* MultiLocusAction = nullptr;
  QAction* SelectLociAction = nullptr;
  QAction* ShowObservedGenotypeFreqAction = nullptr;
  QAction* ShowExpGenotypeFreqAction = nullptr;
  QAction* QuitViewerAction = nullptr;
  QAction* ExportAction = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildColumns();
  void UpdateRowCount();
  void SizeCells();
  void ShowResults(const TStringList& lines, const std::string& title);
  // One analysis: a refusal when fewer populations (severalPops: two) or loci are usable, else its options
  // dialog and, when accepted, its report; a failure is shown as a message.
  template <class TMakeDlg, class TReport>
  void RunAnalysis(bool severalPops, int32_t minLoci, TMakeDlg makeDlg, TReport report, const char* title);
  TAlleleFreqGridModel* FModel = nullptr;
};

// The options of one analysis: check boxes in a group, OK and Cancel. OK remembers the choices for the
// next dialog of the same kind.
class TAlleleFreqOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  struct TBox {
    const char* Name;
    const char* Caption;
    bool* Remembered;
    bool Enabled;
  };
  TAlleleFreqOptionsDlg(QWidget* owner, const char* title, const char* group, std::vector<TBox> boxes,
                        bool okShortcut);
  // Checked, and enabled.
  bool Counts(const char* name) const;
  bool Checked(const char* name) const;
  QCheckBox* Box(const char* name) const;
  // The centred bar at the foot, with the dialog-button pictures.
  QToolBar* ToolBar = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // The per-locus dialogs are never narrower than their bar.
  bool MinWidthFromBar = false;

 private:
  std::vector<TBox> FBoxes;
};

class TOneLocusOnePopDlg : public TAlleleFreqOptionsDlg {
  Q_OBJECT
 public:
  TOneLocusOnePopDlg(QWidget* owner, bool genotypeData, bool severalPops);
  TWithinPopChoices Choices() const;
};

class TOneLocusMultiPopDlg : public TAlleleFreqOptionsDlg {
  Q_OBJECT
 public:
  TOneLocusMultiPopDlg(QWidget* owner, bool genotypeData);
  TAmongPopChoices Choices() const;
};

class TMultiLocusMultiPopDlg : public TAlleleFreqOptionsDlg {
  Q_OBJECT
 public:
  explicit TMultiLocusMultiPopDlg(QWidget* owner);
  TMultiLocusChoices Choices() const;
};

// Shows the report text, saves it to a file and copies it.
class TAlleleFreqResultsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAlleleFreqResultsForm(QWidget* owner = nullptr);
  void SetText(const std::string& text);
  void SetFileName(const std::string& fileName) { FFileName = fileName; }
  std::string Text() const;
  void SaveActionExecute();
  void CopyActionExecute();

  QPlainTextEdit* TextView = nullptr;
  QAction* SaveAction = nullptr;
  QAction* CopyAction = nullptr;
  QAction* PrintAction = nullptr;
  QToolBar* ButtonBar = nullptr;
  QAction* CloseAction = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string FFileName;
};

}  // namespace kest
