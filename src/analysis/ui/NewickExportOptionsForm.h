#pragma once
// The Newick export options of the tree explorer: what a Newick file of the shown trees carries.
#include <QDialog>

#include "tree/TreeList.h"

class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QToolBar;
class QWidget;

namespace kest {

class TNewickExportOptionsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewickExportOptionsForm(QWidget* owner = nullptr);

  // Going in, each flag says whether the option applies to the tree at hand (RelativeTimes: the tree has
  // times; DivergenceTimes: it has divergence times).
  void SetOptions(const TNewickExportOptions& options);
  // What the user chose; the form keeps a copy as its last result.
  TNewickExportOptions GetOptions();
  const TNewickExportOptions& LastOptions() const { return FLastOptions; }

  void NodeLabelsCheckboxChange();
  void SaveActionExecute();
  void CancelActionExecute();

  QCheckBox* NodeLabelsCheckbox() const { return FNodeLabelsCheckbox; }
  QCheckBox* BootstrapValuesCheckbox() const { return FBootstrapValuesCheckbox; }
  QCheckBox* BranchLengthsCheckbox() const { return FBranchLengthsCheckbox; }
  QCheckBox* QuotedNodeLabelsCheckbox() const { return FQuotedNodeLabelsCheckbox; }
  QCheckBox* BootstrapStdDevCheckbox() const { return FBootstrapStdDevCheckbox; }
  QCheckBox* SpeciationsCheckbox() const { return FSpeciationsCheckbox; }
  QCheckBox* GeneDuplicationsCheckbox() const { return FGeneDuplicationsCheckbox; }
  QRadioButton* RelativeTimesBtn() const { return FRelativeTimesBtn; }
  QRadioButton* AbsoluteTimesBtn() const { return FAbsoluteTimesBtn; }
  QWidget* GeneralOptionsHeader() const { return FGeneralOptionsHeader; }
  QWidget* VaduzazeOptionsHeader() const { return FVaduzazeOptionsHeader; }
  QWidget* GeneTreeOptionsHeader() const { return FGeneTreeOptionsHeader; }
  QAction* SaveAction() const { return FSaveAction; }
  QAction* CancelAction() const { return FCancelAction; }
  QToolBar* ToolBar1() const { return FToolBar1; }
  // The colour a header panel shows.
  static QColor HeaderColour(const QWidget* header);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
  QWidget* MakeHeader(const char* name, const char* labelName, const QString& caption);
  static void SetHeaderColour(QWidget* header, const QColor& colour);

  TNewickExportOptions FLastOptions;
  QWidget* FGeneralOptionsHeader = nullptr;
  QWidget* FVaduzazeOptionsHeader = nullptr;
  QWidget* FGeneTreeOptionsHeader = nullptr;
  QCheckBox* FNodeLabelsCheckbox = nullptr;
  QCheckBox* FBootstrapValuesCheckbox = nullptr;
  QCheckBox* FBranchLengthsCheckbox = nullptr;
  QCheckBox* FQuotedNodeLabelsCheckbox = nullptr;
  QCheckBox* FBootstrapStdDevCheckbox = nullptr;
  QRadioButton* FRelativeTimesBtn = nullptr;
  QRadioButton* FAbsoluteTimesBtn = nullptr;
  QCheckBox* FSpeciationsCheckbox = nullptr;
  QCheckBox* FGeneDuplicationsCheckbox = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QAction* FSaveAction = nullptr;
  QAction* FCancelAction = nullptr;
};

}  // namespace kest
